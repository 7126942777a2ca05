// The SDL host's controllers, with SDL's virtual joysticks (no device needed)
// under the dummy video driver: pads laid out as entries of SDL's mapping
// database describe them, read through both call families; a controller
// without a mapping; plugging in and out; rumble. The window never has the
// keyboard focus here, so every read also shows that controllers are read
// without it.
#include <SDL.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/sdl/sdl_host.h"
#include "platform/platform.h"
#include "support/fixture.h"

namespace {

// A virtual joystick: attached, opened for setting its state, detached.
class Virtual {
public:
    // Describes the raw device: its SDL joystick type, its counts of axes, buttons and hats, its
    // USB vendor and product ids, and its name. Attach copies all of it into SDL's virtual
    // joystick description, and the mapped-pad test expects the ids back from joyGetDevCapsA as
    // wMid and wPid.
    struct Layout {
        Uint16 type;
        int axes, buttons, hats;
        Uint16 vendor, product;
        const char* name;
    };
    // Returns false if SDL refuses the device or it cannot be opened. The description's userdata
    // is this object, so the Rumble callback can find it; the object must therefore stay at the
    // same address while the device is attached.
    bool Attach(const Layout& layout, bool motors = false) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = layout.type;
        d.naxes = Uint16(layout.axes);
        d.nbuttons = Uint16(layout.buttons);
        d.nhats = Uint16(layout.hats);
        d.vendor_id = layout.vendor;
        d.product_id = layout.product;
        d.name = layout.name;
        d.userdata = this;
        // Only a device attached with motors gets a Rumble callback. RumbleReachesTheDevice
        // expects the one without it to report a left motor speed of 0 and to record nothing.
        if (motors)
            d.Rumble = [](void* self, Uint16 low, Uint16 high) {
                // Each request is recorded in order as (low-frequency, high-frequency) speeds, and
                // 0 reports success to SDL. The lambda captures nothing, so it converts to the
                // plain function pointer SDL expects.
                static_cast<Virtual*>(self)->rumbles.push_back({low, high});
                return 0;
            };
        // SDL_JoystickAttachVirtualEx gives the new device's index, or a negative value on
        // failure.
        const int index = SDL_JoystickAttachVirtualEx(&d);
        if (index < 0) return false;
        // The device is opened because the SDL_JoystickSetVirtual* calls in Set act on an open
        // joystick, not on an index.
        joystick_ = SDL_JoystickOpen(index);
        return joystick_ != nullptr;
    }
    // Gives the device the bindings of a database entry (the entry named by
    // its GUID on a USB bus), as if it were that controller.
    bool MapAs(const char* databaseGuid) {
        // SDL returns a copy of the entry that the caller frees with SDL_free, or null when the
        // database has no entry for that GUID.
        char* entry = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(databaseGuid));
        if (!entry) return false;
        std::string mapping = entry;
        SDL_free(entry);
        // 32 hex digits for the 16-byte GUID, plus the terminator.
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), guid, sizeof guid);
        // An entry reads "guid,name,bindings…". Only the text before the first comma is replaced,
        // so the name and bindings stay and the entry now names this virtual device.
        mapping.replace(0, mapping.find(','), guid);
        // AddMapping gives 1 for a new mapping, 0 for an updated one and -1 on error, so both
        // successes count.
        return SDL_GameControllerAddMapping(mapping.c_str()) >= 0;
    }
    // A second call does nothing once joystick_ is cleared. TearDown relies on this for pads that
    // a test already detached.
    void Detach() {
        if (!joystick_) return;
        // The instance id is read before closing, because the handle is no longer usable
        // afterwards. Detaching takes a device index, and indices shift as devices come and go, so
        // the loop finds the current index that carries this instance id.
        const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
    }
    // The device's own controls, as its driver would report them.
    void Set(const std::vector<Sint16>& axes, const std::vector<int>& down, Uint8 hat) {
        // Axes are set from index 0 in order; any axis past the vector's end keeps its previous
        // value.
        for (int i = 0; i < int(axes.size()); ++i) SDL_JoystickSetVirtualAxis(joystick_, i, axes[size_t(i)]);
        // Every button is released first, so each call states the whole button set rather than a
        // change.
        for (int i = 0; i < SDL_JoystickNumButtons(joystick_); ++i) SDL_JoystickSetVirtualButton(joystick_, i, 0);
        for (int b : down) SDL_JoystickSetVirtualButton(joystick_, b, 1);
        // The hat is set only when the device has one.
        if (SDL_JoystickNumHats(joystick_) > 0) SDL_JoystickSetVirtualHat(joystick_, 0, hat);
    }
    struct Motors {
        Uint16 low, high;
    };
    // Filled by the Rumble callback, one entry per request that reaches the device.
    std::vector<Motors> rumbles;

private:
    // Null before Attach succeeds and after Detach.
    SDL_Joystick* joystick_ = nullptr;
};

// The raw layouts of two pads under Linux's drivers, and the database entries
// that map them.
constexpr Virtual::Layout kX360 = {SDL_JOYSTICK_TYPE_UNKNOWN, 6, 11, 1, 0x045E, 0x028E, "X360 Controller"};
// The database GUID whose bindings MapAs copies onto the virtual X360 pad; its raw layout has 6
// axes, 11 buttons and 1 hat.
constexpr char kX360Entry[] = "030000005e0400008e02000014010000";
constexpr Virtual::Layout kPs4 = {SDL_JOYSTICK_TYPE_UNKNOWN, 6, 13, 1, 0x054C, 0x09CC, "PS4 Controller"};
// Same for the PS4 pad, whose raw layout has 13 buttons and a different placement of its controls.
constexpr char kPs4Entry[] = "030000004c050000cc09000011010000";
// A stick that no mapping knows.
constexpr Virtual::Layout kStick = {SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 8, 1, 0x1234, 0x5678, "Flight Stick"};

// Runs the SDL host under the dummy video driver with a main window, and owns the virtual pads a
// test plugs in.
class SdlPads : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        host::Use(host::CreateSdlHost());
        hinstance = GetModuleHandleA(nullptr);
        HINSTANCE prev = nullptr;
        int show = SW_SHOW;
        ASSERT_EQ(CreateMainWindow(&prev, &show), 1);
        // The first controller call starts SDL's controllers.
        XINPUT_STATE s;
        EXPECT_EQ(XInputGetState(0, &s), ERROR_DEVICE_NOT_CONNECTED);
        // Tests expect their first virtual pad at joystick id 0 and XInput slot 0, which a real
        // device would take.
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real controller is plugged in";
        EXPECT_EQ(SDL_GetKeyboardFocus(), nullptr) << "every read here is one without the focus";
    }
    void TearDown() override {
        // Pads are detached while SDL is still open, before the host swap below closes it.
        for (Virtual& v : pads_) v.Detach();
        QzTest::TearDown();
        host::Use(std::make_unique<host::NullHost>());  // closes SDL
    }
    // Failures use EXPECT because gtest's ASSERT macros only work in functions that return void.
    // The returned reference stays valid for the test's length.
    Virtual& Plug(const Virtual::Layout& layout, const char* entry = nullptr, bool motors = false) {
        pads_.emplace_back();
        Virtual& v = pads_.back();
        EXPECT_TRUE(v.Attach(layout, motors)) << SDL_GetError();
        if (entry) {
            EXPECT_TRUE(v.MapAs(entry)) << entry;
        }
        return v;
    }
    // A deque, because emplace_back never moves the existing elements. Their addresses are handed
    // to SDL as userdata, and tests hold references to them.
    std::deque<Virtual> pads_;
};

}  // namespace

// Each database entry's bindings, read through both call families.
TEST_F(SdlPads, MappedPadsReadTheSameThroughBothFamilies) {
    // axes, down and hat are the raw device state. pad holds the expected XInput reading. x
    // through pov are the expected joyGetPosEx fields: z combines both triggers, r is the right
    // stick's vertical and u its horizontal axis.
    struct Case {
        const char* what;
        std::vector<Sint16> axes;
        std::vector<int> down;
        Uint8 hat;
        XINPUT_GAMEPAD pad;
        DWORD x, y, z, r, u, buttons, pov;
    };
    // A trigger rests at the axis minimum, so it reads as 0 in XInput and leaves z at its centre
    // of 32767. A full left pull gives z 65535; a full right pull gives 0.
    constexpr Sint16 kRest = -32768;  // a trigger let go
    const Case x360[] = {
        {"at rest", {0, 0, kRest, 0, 0, kRest}, {}, 0, {}, 32767, 32767, 32767, 32767, 32767, 0, JOY_POVCENTERED},
        {"left stick right and up",
         {32767, -32768, kRest, 0, 0, kRest},
         {},
         0,
         {0, 0, 0, 32767, 32767, 0, 0},
         65535,
         0,
         32767,
         32767,
         32767,
         0,
         JOY_POVCENTERED},
        {"right stick left and down",
         {0, 0, kRest, -32768, 32767, kRest},
         {},
         0,
         {0, 0, 0, 0, 0, -32768, -32768},
         32767,
         32767,
         32767,
         65535,
         0,
         0,
         JOY_POVCENTERED},
        {"left trigger",
         {0, 0, 32767, 0, 0, kRest},
         {},
         0,
         {0, 255, 0, 0, 0, 0, 0},
         32767,
         32767,
         65535,
         32767,
         32767,
         0,
         JOY_POVCENTERED},
        {"right trigger",
         {0, 0, kRest, 0, 0, 32767},
         {},
         0,
         {0, 0, 255, 0, 0, 0, 0},
         32767,
         32767,
         0,
         32767,
         32767,
         0,
         JOY_POVCENTERED},
        {"A, Start, right stick, the guide button",
         {0, 0, kRest, 0, 0, kRest},
         {0, 7, 10, 8},
         0,
         {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_RIGHT_THUMB, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0x001 | 0x080 | 0x200,
         JOY_POVCENTERED},
        {"hat up and right",
         {0, 0, kRest, 0, 0, kRest},
         {},
         SDL_HAT_RIGHTUP,
         {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0,
         4500},
        {"hat down",
         {0, 0, kRest, 0, 0, kRest},
         {},
         SDL_HAT_DOWN,
         {XINPUT_GAMEPAD_DPAD_DOWN, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0,
         18000},
    };
    // The PS4 pad's buttons and axes lie elsewhere: its cross (A) is b1, its
    // square (X) b0, its triggers a3 and a4, its right stick a2 and a5.
    const Case ps4[] = {
        {"at rest", {0, 0, 0, kRest, kRest, 0}, {}, 0, {}, 32767, 32767, 32767, 32767, 32767, 0, JOY_POVCENTERED},
        {"cross and square",
         {0, 0, 0, kRest, kRest, 0},
         {1, 0},
         0,
         {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_X, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0x005,
         JOY_POVCENTERED},
        {"right stick down, left trigger",
         {0, 0, 0, 32767, kRest, 32767},
         {},
         0,
         {0, 255, 0, 0, 0, 0, -32768},
         32767,
         32767,
         65535,
         65535,
         32767,
         0,
         JOY_POVCENTERED},
        {"hat left",
         {0, 0, 0, kRest, kRest, 0},
         {},
         SDL_HAT_LEFT,
         {XINPUT_GAMEPAD_DPAD_LEFT, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0,
         27000},
    };
    // One pad under test: its raw layout, the database entry that maps it, and its cases.
    struct Pad {
        const Virtual::Layout& layout;
        const char* entry;
        const Case* cases;
        size_t count;
    };
    // Each pad is plugged, read and detached in turn, so each is read as XInput slot 0 and
    // joystick id 0.
    for (const Pad& p : {Pad{kX360, kX360Entry, x360, std::size(x360)}, Pad{kPs4, kPs4Entry, ps4, std::size(ps4)}}) {
        SCOPED_TRACE(p.layout.name);
        Virtual& v = Plug(p.layout, p.entry);
        for (size_t i = 0; i < p.count; ++i) {
            const Case& c = p.cases[i];
            SCOPED_TRACE(c.what);
            // No pump or wait separates setting from reading: each read is expected to see the
            // state just set.
            v.Set(c.axes, c.down, c.hat);
            XINPUT_STATE state{};
            ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
            // XInput's stick Y points up. A raw -32768 (stick pushed up) reads 32767, and the
            // right stick pushed down reads -32768.
            EXPECT_EQ(state.Gamepad.wButtons, c.pad.wButtons);
            EXPECT_EQ(state.Gamepad.bLeftTrigger, c.pad.bLeftTrigger);
            EXPECT_EQ(state.Gamepad.bRightTrigger, c.pad.bRightTrigger);
            EXPECT_EQ(state.Gamepad.sThumbLX, c.pad.sThumbLX);
            EXPECT_EQ(state.Gamepad.sThumbLY, c.pad.sThumbLY);
            EXPECT_EQ(state.Gamepad.sThumbRX, c.pad.sThumbRX);
            EXPECT_EQ(state.Gamepad.sThumbRY, c.pad.sThumbRY);

            JOYINFOEX info{};
            info.dwSize = sizeof info;
            info.dwFlags = JOY_RETURNALL;
            ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
            EXPECT_EQ(info.dwXpos, c.x);
            EXPECT_EQ(info.dwYpos, c.y);
            EXPECT_EQ(info.dwZpos, c.z);
            EXPECT_EQ(info.dwRpos, c.r);
            EXPECT_EQ(info.dwUpos, c.u);
            // Button bits follow the mapped controller, not the raw buttons. On the PS4 pad, raw
            // b1 (cross, A) and raw b0 (square, X) give 0x001 and 0x004. The guide button sets no
            // bit.
            EXPECT_EQ(info.dwButtons, c.buttons);
            // POV is in hundredths of a degree clockwise from up: up-right 4500, down 18000, left
            // 27000.
            EXPECT_EQ(info.dwPOV, c.pov);
        }
        JOYCAPSA caps{};
        ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
        EXPECT_EQ(caps.wMid, p.layout.vendor);
        EXPECT_EQ(caps.wPid, p.layout.product);
        // Both pads report the mapped shape of 5 axes and 10 buttons, not their raw 6 axes and 11
        // or 13 buttons.
        EXPECT_EQ(caps.wNumAxes, 5u);
        EXPECT_EQ(caps.wNumButtons, 10u);
        v.Detach();
    }
}

TEST_F(SdlPads, AControllerWithoutAMappingShowsItsOwnAxes) {
    Virtual& v = Plug(kStick);
    v.Set({-32768, 32767, 0, 16384}, {0, 7}, SDL_HAT_RIGHT);
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    // Without a mapping, joyGetPosEx reads the raw axes in order. -32768 gives 0, 32767 gives
    // 65535, 0 gives 32767, and 16384 gives 49151. Raw buttons 0 and 7 give 0x81.
    ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwYpos, 65535u);
    EXPECT_EQ(info.dwZpos, 32767u);
    EXPECT_EQ(info.dwRpos, 32767u + 16384u);
    EXPECT_EQ(info.dwButtons, 0x81u);
    EXPECT_EQ(info.dwPOV, 9000u);
    JOYCAPSA caps{};
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Flight Stick");
    EXPECT_EQ(caps.wNumAxes, 4u);
    EXPECT_EQ(caps.wNumButtons, 8u);
    XINPUT_STATE state;
    // XInput lists only mapped controllers, so this stick leaves slot 0 empty.
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
}

// Controllers plugged in and pulled out while the program runs.
TEST_F(SdlPads, PluggingInAndOutMovesBetweenSlotsAsThePlatformDoes) {
    // Gives the name of the device in an XInput slot, or "-" when the slot does not answer.
    auto slotOf = [](DWORD slot) -> std::string {
        XINPUT_STATE s;
        if (XInputGetState(slot, &s) != ERROR_SUCCESS) return "-";
        return pads::BySlot(int(slot))->device.name;
    };
    auto joystick = [](UINT id) -> std::string {
        JOYCAPSA caps;
        return joyGetDevCapsA(id, &caps, sizeof caps) == JOYERR_NOERROR ? caps.szPname : "-";
    };
    Virtual& first = Plug(kX360, kX360Entry);
    Plug(kStick);
    Plug(kPs4, kPs4Entry);
    // XInput slots count only mapped pads, so the PS4 pad, plugged third, takes slot 1. Joystick
    // ids count all three devices in the order they were plugged.
    EXPECT_EQ(slotOf(0), "X360 Controller");
    EXPECT_EQ(slotOf(1), "PS4 Controller");
    EXPECT_EQ(slotOf(2), "-");
    EXPECT_EQ(joystick(0), "X360 Controller");
    EXPECT_EQ(joystick(1), "Flight Stick");
    EXPECT_EQ(joystick(2), "PS4 Controller");

    first.Detach();
    EXPECT_EQ(slotOf(0), "-");
    EXPECT_EQ(slotOf(1), "PS4 Controller") << "the others keep their slots";
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    // The pulled pad's joystick id reports it as unplugged, rather than the later ids moving down.
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(joystick(1), "Flight Stick");

    Plug(kX360, kX360Entry);
    // The lowest free slot, 0, is the one emptied above.
    EXPECT_EQ(slotOf(0), "X360 Controller") << "the lowest free slot";
    EXPECT_EQ(joystick(0), "X360 Controller");
}

TEST_F(SdlPads, RumbleReachesTheDevice) {
    Plug(kX360, kX360Entry, true);
    Virtual& still = Plug(kPs4, kPs4Entry);
    XINPUT_CAPABILITIES caps{};
    ASSERT_EQ(XInputGetCapabilities(0, 0, &caps), ERROR_SUCCESS);
    // A pad whose device has a Rumble callback reports full left motor speed as its capability.
    EXPECT_EQ(caps.Vibration.wLeftMotorSpeed, 0xFFFF);
    ASSERT_EQ(XInputGetCapabilities(1, 0, &caps), ERROR_SUCCESS);
    EXPECT_EQ(caps.Vibration.wLeftMotorSpeed, 0) << "no motors";

    XINPUT_VIBRATION v{40000, 1000};
    EXPECT_EQ(XInputSetState(0, &v), ERROR_SUCCESS);
    // The pad without motors still accepts the call; the test checks below that nothing was
    // recorded on its device.
    EXPECT_EQ(XInputSetState(1, &v), ERROR_SUCCESS);
    // The first pad plugged, the X360 with motors.
    Virtual& shaking = pads_.front();
    ASSERT_EQ(shaking.rumbles.size(), 1u);
    // The left motor speed arrives as the low-frequency value and the right as the high-frequency
    // value.
    EXPECT_EQ(shaking.rumbles[0].low, 40000);
    EXPECT_EQ(shaking.rumbles[0].high, 1000);
    EXPECT_TRUE(still.rumbles.empty());
    v = {0, 0};
    EXPECT_EQ(XInputSetState(0, &v), ERROR_SUCCESS);
    // Stopping with both speeds at 0 reaches the device as a second request.
    ASSERT_EQ(shaking.rumbles.size(), 2u);
    EXPECT_EQ(shaking.rumbles[1].low, 0);
}
