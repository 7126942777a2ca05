#include "platform/seams.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace seam {
namespace {

struct Refusal {
    std::string call;
    HRESULT result;
    int times;
    const void* object;
    int after;
};

struct State {
    bool fakeClock = false;
    DWORD clock = 0;
    int clockReads = 0;
    std::function<void(DWORD)> clockHook;
    std::vector<Refusal> refusals;
    bool logging = false;
    std::vector<Call> log;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

bool FakeClockRead(DWORD* now) {
    State& s = S();
    if (!s.fakeClock) return false;
    *now = s.clock;
    ++s.clockReads;
    if (s.clockHook) s.clockHook(*now);
    return true;
}

bool FakeClockSleep(DWORD ms) {
    if (!S().fakeClock) return false;
    S().clock += ms;
    return true;
}
bool FakeClockPeek(DWORD* now) {
    if (!S().fakeClock) return false;
    *now = S().clock;
    return true;
}

void UseFakeClock(DWORD now) {
    S().fakeClock = true;
    S().clock = now;
    S().clockReads = 0;
}
void UseRealClock() {
    S().fakeClock = false;
    S().clockHook = nullptr;
}
void SetClock(DWORD now) { S().clock = now; }
DWORD Clock() { return S().clock; }
bool FakeClockInUse() { return S().fakeClock; }
void OnClockRead(std::function<void(DWORD)> hook) { S().clockHook = std::move(hook); }
int ClockReads() { return S().clockReads; }

void Refuse(const std::string& call, HRESULT result, int times, const void* object, int after) {
    S().refusals.push_back({call, result, times, object, after});
}
void ClearRefusals() { S().refusals.clear(); }

bool Refused(const char* call, const void* object, HRESULT* result) {
    auto& list = S().refusals;
    if (list.empty()) return false;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->times == 0 || it->call != call) continue;
        if (it->object && it->object != object) continue;
        if (it->after > 0) {
            --it->after;
            continue;
        }
        if (result) *result = it->result;
        if (it->times > 0) --it->times;
        return true;
    }
    return false;
}

void StartLog() { S().logging = true; }
void StopLog() { S().logging = false; }
bool Logging() { return S().logging; }
const std::vector<Call>& Log() { return S().log; }
std::vector<std::string> LogNames() {
    std::vector<std::string> names;
    for (const Call& c : S().log) names.push_back(c.name);
    return names;
}
void ClearLog() { S().log.clear(); }

void Record(const char* name, const void* object, const char* format, ...) {
    if (!S().logging) return;
    char args[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(args, sizeof args, format, ap);
    va_end(ap);
    S().log.push_back({name, args, object});
}

void Reset() {
    UseRealClock();
    ClearRefusals();
    StopLog();
    ClearLog();
    ResetWindowManager();
    ResetCodePage();
}

}  // namespace seam
