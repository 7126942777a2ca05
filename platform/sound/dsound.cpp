#include "platform/sound/dsound.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/seams.h"
#include "platform/sound/device.h"
#include "platform/user/user.h"

namespace {

int& Live() {
    static int live = 0;
    return live;
}

using Guard = std::lock_guard<std::recursive_mutex>;
std::recursive_mutex& M() { return sound::Mixer::Get().Mutex(); }

bool Refused(const char* call, const void* object, HRESULT* hr) { return seam::Refused(call, object, hr); }

// The formats a secondary buffer takes.
HRESULT CheckFormat(const WAVEFORMATEX* f) {
    if (!f) return DSERR_INVALIDPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    if (f->nChannels < 1 || f->nChannels > 2) return DSERR_BADFORMAT;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return DSERR_BADFORMAT;
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return DSERR_INVALIDPARAM;
    if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    return DS_OK;
}

}  // namespace

namespace sound {
int LiveDsObjects() { return Live(); }
}  // namespace sound

// ---- IDirectSound -------------------------------------------------------------

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, void* outer) {
    seam::Record("DirectSoundCreate", nullptr, "%p", static_cast<const void*>(device));
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    HRESULT hr;
    if (Refused("DirectSoundCreate", nullptr, &hr)) return hr;
    if (!sound::OpenDevice()) return DSERR_NODRIVER;
    *out = new IDirectSound;
    ++Live();
    return DS_OK;
}

IDirectSound::~IDirectSound() {
    // The buffers go with the object that made them.
    std::vector<IDirectSoundBuffer*> buffers;
    buffers.swap(buffers_);
    for (IDirectSoundBuffer* b : buffers) {
        b->owner_ = nullptr;
        delete b;
    }
    --Live();
}

ULONG IDirectSound::AddRef() { return ++refs_; }

ULONG IDirectSound::Release() {
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
    seam::Record("IDirectSound::SetCooperativeLevel", this, "%p, %u", static_cast<void*>(window), level);
    if (!IsWindow(window) || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    HRESULT hr;
    if (Refused("IDirectSound::SetCooperativeLevel", this, &hr)) return hr;
    level_ = level;
    return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, void* outer) {
    seam::Record("IDirectSound::CreateSoundBuffer", this, "0x%x, %u", desc ? desc->dwFlags : 0u,
                 desc ? desc->dwBufferBytes : 0u);
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!desc || (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != sizeof(DSBUFFERDESC1)))
        return DSERR_INVALIDPARAM;
    if (outer) return DSERR_NOAGGREGATION;
    if (level_ == 0) return DSERR_PRIOLEVELNEEDED;
    const DWORD flags = desc->dwFlags;
    if ((flags & DSBCAPS_LOCHARDWARE) && (flags & DSBCAPS_LOCSOFTWARE)) return DSERR_INVALIDPARAM;
    HRESULT hr;
    if (Refused("IDirectSound::CreateSoundBuffer", this, &hr)) return hr;
    if (flags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (flags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLFX | DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_INVALIDPARAM;
        auto* b = new IDirectSoundBuffer(this, flags);
        b->format_ = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
        buffers_.push_back(b);
        *out = b;
        return DS_OK;
    }
    if ((hr = CheckFormat(desc->lpwfxFormat)) != DS_OK) return hr;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    if ((flags & DSBCAPS_CTRL3D) && desc->lpwfxFormat->nChannels != 1) return DSERR_INVALIDPARAM;
    auto* b = new IDirectSoundBuffer(this, flags);
    b->format_ = *desc->lpwfxFormat;
    b->format_.nAvgBytesPerSec = b->format_.nSamplesPerSec * b->format_.nBlockAlign;
    b->format_.cbSize = 0;
    b->memory_ =
        std::make_shared<std::vector<std::uint8_t>>(desc->dwBufferBytes, b->format_.wBitsPerSample == 8 ? 0x80 : 0x00);
    sound::Voice& v = b->voice_;
    v.data = b->memory_->data();
    v.frames = desc->dwBufferBytes / b->format_.nBlockAlign;
    v.end = v.frames;
    v.channels = b->format_.nChannels;
    v.bits = b->format_.wBitsPerSample;
    v.frequency = b->format_.nSamplesPerSec;
    {
        Guard g(M());
        sound::Mixer::Get().Add(&v);
    }
    buffers_.push_back(b);
    *out = b;
    return DS_OK;
}

HRESULT IDirectSound::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) {
    seam::Record("IDirectSound::DuplicateSoundBuffer", this, "%p", static_cast<void*>(original));
    if (!original || !duplicate) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    if (original->Primary()) return DSERR_INVALIDCALL;
    HRESULT hr;
    if (Refused("IDirectSound::DuplicateSoundBuffer", this, &hr)) return hr;
    auto* b = new IDirectSoundBuffer(this, original->flags_);
    b->format_ = original->format_;
    b->memory_ = original->memory_;
    b->volume_ = original->volume_;
    b->pan_ = original->pan_;
    b->frequency_ = original->frequency_;
    {
        Guard g(M());
        const sound::Voice& o = original->voice_;
        sound::Voice& v = b->voice_;
        v.data = o.data;
        v.frames = o.frames;
        v.end = o.frames;
        v.channels = o.channels;
        v.bits = o.bits;
        v.frequency = o.frequency;
        sound::Mixer::Get().SetGains(&v, b->volume_, b->pan_);
        sound::Mixer::Get().Add(&v);
    }
    buffers_.push_back(b);
    *duplicate = b;
    return DS_OK;
}

HRESULT IDirectSound::GetCaps(LPDSCAPS caps) {
    if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
    std::memset(caps, 0, sizeof *caps);
    caps->dwSize = sizeof(DSCAPS);
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                    DSCAPS_SECONDARY16BIT;
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    return DS_OK;
}

HRESULT IDirectSound::Compact() { return level_ >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED; }

HRESULT IDirectSound::GetSpeakerConfig(DWORD* config) {
    if (!config) return DSERR_INVALIDPARAM;
    *config = speakers_ ? speakers_ : 4;  // stereo
    return DS_OK;
}

HRESULT IDirectSound::SetSpeakerConfig(DWORD config) {
    speakers_ = config;
    return DS_OK;
}

HRESULT IDirectSound::Initialize(const GUID*) { return DSERR_ALREADYINITIALIZED; }

// ---- IDirectSoundBuffer -----------------------------------------------------------

IDirectSoundBuffer::IDirectSoundBuffer(IDirectSound* owner, DWORD flags) : owner_(owner), flags_(flags) { ++Live(); }

IDirectSoundBuffer::~IDirectSoundBuffer() {
    {
        Guard g(M());
        sound::Mixer::Get().Remove(&voice_);
    }
    if (owner_) {
        auto& list = owner_->buffers_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    --Live();
}

ULONG IDirectSoundBuffer::AddRef() { return ++refs_; }

ULONG IDirectSoundBuffer::Release() {
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
}

void IDirectSoundBuffer::MarkLost() {
    lost_ = true;
    Stop();
}

DWORD IDirectSoundBuffer::WriteLead() const {
    const std::uint64_t f = voice_.frequency;
    const std::uint64_t frames = (std::uint64_t(sound::kRampFrames) * f + sound::kRate - 1) / sound::kRate + 1;
    return DWORD(frames * BlockAlign());
}

HRESULT IDirectSoundBuffer::GetCaps(LPDSBCAPS caps) {
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
    caps->dwFlags = (flags_ & ~DSBCAPS_LOCDEFER) | (flags_ & DSBCAPS_LOCHARDWARE ? 0 : DSBCAPS_LOCSOFTWARE);
    caps->dwBufferBytes = memory_ ? DWORD(memory_->size()) : 0;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* sizeWritten) {
    if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
    if (!format) {
        *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    *format = format_;
    if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (!Primary()) return DSERR_INVALIDCALL;
    if (!owner_ || owner_->level_ < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    HRESULT hr = CheckFormat(format);
    if (hr != DS_OK) return hr;
    format_ = *format;
    format_.nAvgBytesPerSec = format_.nSamplesPerSec * format_.nBlockAlign;
    format_.cbSize = 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    if (!play && !write) return DSERR_INVALIDPARAM;
    if (lost_) return DSERR_BUFFERLOST;
    if (Primary()) {
        if (play) *play = 0;
        if (write) *write = 0;
        return DS_OK;
    }
    sound::Pump();
    Guard g(M());
    const DWORD size = DWORD(memory_->size());
    const DWORD p = voice_.index * BlockAlign();
    if (play) *play = p;
    if (write) *write = DWORD((std::uint64_t(p) + WriteLead()) % (voice_.frames * BlockAlign()));
    return DS_OK;
    (void)size;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position) {
    if (Primary()) return DSERR_INVALIDCALL;
    if (lost_) return DSERR_BUFFERLOST;
    if (position >= voice_.frames * BlockAlign()) return DSERR_INVALIDPARAM;
    sound::Pump();
    Guard g(M());
    sound::Mixer::Get().SetPosition(&voice_, position / BlockAlign());
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status) {
    if (!status) return DSERR_INVALIDPARAM;
    if (lost_) {
        *status = DSBSTATUS_BUFFERLOST;
        return DS_OK;
    }
    if (Primary()) {
        *status = primaryPlaying_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        return DS_OK;
    }
    sound::Pump();
    Guard g(M());
    *status = 0;
    if (voice_.playing) {
        *status |= DSBSTATUS_PLAYING;
        if (voice_.looping) *status |= DSBSTATUS_LOOPING;
    }
    if (flags_ & DSBCAPS_LOCDEFER) *status |= DSBSTATUS_LOCSOFTWARE;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, DWORD* bytes1, LPVOID* ptr2, DWORD* bytes2,
                                 DWORD flags) {
    seam::Record("IDirectSoundBuffer::Lock", this, "%u, %u, 0x%x", offset, bytes, flags);
    if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
    *ptr1 = nullptr;
    *bytes1 = 0;
    if (ptr2) *ptr2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (Primary()) return owner_ && owner_->level_ == DSSCL_WRITEPRIMARY ? DSERR_UNSUPPORTED : DSERR_PRIOLEVELNEEDED;
    if (lost_) return DSERR_BUFFERLOST;
    HRESULT hr;
    if (Refused("IDirectSoundBuffer::Lock", this, &hr)) return hr;
    const DWORD size = DWORD(memory_->size());
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    std::uint8_t* base = memory_->data();
    *ptr1 = base + offset;
    *bytes1 = std::min(bytes, size - offset);
    if (bytes > size - offset && ptr2 && bytes2) {
        *ptr2 = base;
        *bytes2 = bytes - (size - offset);
    }
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) {
    seam::Record("IDirectSoundBuffer::Unlock", this, "%u, %u", bytes1, bytes2);
    if (Primary()) return DSERR_INVALIDCALL;
    const std::uint8_t* base = memory_->data();
    const std::uint8_t* end = base + memory_->size();
    auto inside = [&](LPVOID p, DWORD n) {
        auto* q = static_cast<const std::uint8_t*>(p);
        return q >= base && q <= end && n <= DWORD(end - q);
    };
    if (!ptr1 || !inside(ptr1, bytes1)) return DSERR_INVALIDPARAM;
    if (ptr2 && !inside(ptr2, bytes2)) return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    seam::Record("IDirectSoundBuffer::Play", this, "0x%x", flags);
    if (reserved != 0) return DSERR_INVALIDPARAM;
    if (priority != 0 && !(flags_ & DSBCAPS_LOCDEFER)) return DSERR_INVALIDPARAM;
    if (lost_) return DSERR_BUFFERLOST;
    HRESULT hr;
    if (Refused("IDirectSoundBuffer::Play", this, &hr)) return hr;
    if (Primary()) {
        if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        primaryPlaying_ = true;
        return DS_OK;
    }
    sound::Pump();
    Guard g(M());
    sound::Mixer::Get().Play(&voice_, (flags & DSBPLAY_LOOPING) != 0);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
    seam::Record("IDirectSoundBuffer::Stop", this);
    if (Primary()) {
        primaryPlaying_ = false;
        return DS_OK;
    }
    sound::Pump();
    Guard g(M());
    sound::Mixer::Get().Stop(&voice_);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    if (Primary()) return DS_OK;
    sound::Pump();
    Guard g(M());
    sound::Mixer::Get().SetGains(&voice_, volume_, pan_);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(LONG* volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = volume_;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    pan_ = pan;
    if (Primary()) return DS_OK;
    sound::Pump();
    Guard g(M());
    sound::Mixer::Get().SetGains(&voice_, volume_, pan_);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetPan(LONG* pan) {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    *pan = pan_;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD frequency) {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || Primary()) return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    frequency_ = frequency;
    sound::Pump();
    Guard g(M());
    voice_.frequency = frequency ? frequency : format_.nSamplesPerSec;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(DWORD* frequency) {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || Primary()) return DSERR_CONTROLUNAVAIL;
    *frequency = frequency_ ? frequency_ : format_.nSamplesPerSec;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Initialize(IDirectSound*, LPCDSBUFFERDESC) { return DSERR_ALREADYINITIALIZED; }

HRESULT IDirectSoundBuffer::Restore() {
    lost_ = false;
    return DS_OK;
}
