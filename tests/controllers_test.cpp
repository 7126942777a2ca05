// The joystick and XInput calls over scripted controllers on the null host:
// what each family reads of the same pad, slots and identifiers as pads come
// and go, packet numbers, the fields each flag asks for, rumble, and what bad
// input gets. The SDL host's own controllers: sdl_pads_test.cpp.
#include <cstring>

#include "platform/platform.h"
#include "support/fixture.h"

namespace {

// Builds a pad with the standard layout and motors, so it gets an XInput slot as well as a
// joystick identifier. snprintf cuts the name to fit d.name, which lets the capabilities test pass
// a longer one. The capabilities test expects vendor and product to come back as wMid and wPid.
pads::Device StandardPad(const char* name = "Pad") {
    pads::Device d;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.vendor = 0x045E;
    d.product = 0x028E;
    d.standard = true;
    d.rumble = true;
    d.buttons = 0xF3FF;  // all 14
    d.triggers = d.rightStick = true;
    d.axes = 6;
    d.buttonCount = 11;
    d.hat = true;
    return d;
}

// Sets only the name and the raw layout: four axes, eight buttons and a hat. The other fields keep
// pads::Device's defaults, and the tests expect XInput not to see this device.
pads::Device FlightStick() {
    pads::Device d;
    std::snprintf(d.name, sizeof d.name, "Stick");
    d.axes = 4;
    d.buttonCount = 8;
    d.hat = true;
    return d;
}

// Sets dwSize to the exact struct size because joyGetPosEx answers MMSYSERR_INVALPARAM for 0, one
// byte short, or sizeof(JOYINFO). JOY_RETURNALL asks for every field.
JOYINFOEX Ex(DWORD flags = JOY_RETURNALL) {
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = flags;
    return info;
}

// No state of its own. PlugPad returns 0 for the first pad in each test, so each test starts with
// no pads plugged in.
class Controllers : public QzTest {};

}  // namespace

// One pad, read through both families.
TEST_F(Controllers, BothFamiliesReadTheSamePad) {
    // One XInput gamepad state and the joystick fields it should give. Axes run 0..65535 with
    // 32767 at rest. X follows LX and Y follows LY inverted, so up gives 0. Z is 65535 for a full
    // left trigger and 0 for a full right one. R follows RY inverted and U follows RX. POV is in
    // hundredths of a degree clockwise from up, e.g. down and left is 22500.
    struct Case {
        const char* what;
        XINPUT_GAMEPAD pad;
        DWORD x, y, z, r, u, buttons, buttonNumber, pov;
    };
    const Case cases[] = {
        {"at rest", {}, 32767, 32767, 32767, 32767, 32767, 0, 0, JOY_POVCENTERED},
        {"left stick right, up", {0, 0, 0, 32767, 32767, 0, 0}, 65535, 0, 32767, 32767, 32767, 0, 0, JOY_POVCENTERED},
        {"left stick left, down",
         {0, 0, 0, -32768, -32768, 0, 0},
         0,
         65535,
         32767,
         32767,
         32767,
         0,
         0,
         JOY_POVCENTERED},
        {"right stick right, down",
         {0, 0, 0, 0, 0, 32767, -32768},
         32767,
         32767,
         32767,
         65535,
         65535,
         0,
         0,
         JOY_POVCENTERED},
        {"right stick left, up", {0, 0, 0, 0, 0, -32768, 32767}, 32767, 32767, 32767, 0, 0, 0, 0, JOY_POVCENTERED},
        {"left trigger", {0, 255, 0, 0, 0, 0, 0}, 32767, 32767, 65535, 32767, 32767, 0, 0, JOY_POVCENTERED},
        {"right trigger", {0, 0, 255, 0, 0, 0, 0}, 32767, 32767, 0, 32767, 32767, 0, 0, JOY_POVCENTERED},
        {"A", {XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0}, 32767, 32767, 32767, 32767, 32767, 0x001, 1, JOY_POVCENTERED},
        {"B, Y, right shoulder",
         {XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_RIGHT_SHOULDER, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0x02A,
         3,
         JOY_POVCENTERED},
        {"Back, Start, both sticks",
         {XINPUT_GAMEPAD_BACK | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_LEFT_THUMB | XINPUT_GAMEPAD_RIGHT_THUMB, 0, 0, 0,
          0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0x3C0,
         4,
         JOY_POVCENTERED},
        {"cross up", {XINPUT_GAMEPAD_DPAD_UP, 0, 0, 0, 0, 0, 0}, 32767, 32767, 32767, 32767, 32767, 0, 0, 0},
        {"cross up and right",
         {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0,
         0,
         4500},
        {"cross down", {XINPUT_GAMEPAD_DPAD_DOWN, 0, 0, 0, 0, 0, 0}, 32767, 32767, 32767, 32767, 32767, 0, 0, 18000},
        {"cross down and left",
         {XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0,
         0,
         22500},
        {"cross left and up",
         {XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_DPAD_UP, 0, 0, 0, 0, 0, 0},
         32767,
         32767,
         32767,
         32767,
         32767,
         0,
         0,
         31500},
    };
    // The first pad plugged in takes identifier 0 and XInput slot 0, so both families are read at
    // 0 below.
    const int id = Host().PlugPad(StandardPad());
    ASSERT_EQ(id, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh State each round keeps the raw view at its default, so only the gamepad part
        // differs between cases.
        pads::State s;
        s.pad = c.pad;
        Host().SetPad(id, s);

        XINPUT_STATE state{};
        ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
        // XInput hands back the gamepad bytes exactly as they were set.
        EXPECT_EQ(std::memcmp(&state.Gamepad, &c.pad, sizeof c.pad), 0);

        JOYINFOEX info = Ex();
        ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
        EXPECT_EQ(info.dwXpos, c.x);
        EXPECT_EQ(info.dwYpos, c.y);
        EXPECT_EQ(info.dwZpos, c.z);
        EXPECT_EQ(info.dwRpos, c.r);
        EXPECT_EQ(info.dwUpos, c.u);
        EXPECT_EQ(info.dwVpos, 0u) << "a pad has no V axis";
        // Buttons are numbered A, B, X, Y, left and right shoulder, Back, Start, left and right
        // stick, bits 0 to 9. B, Y and right shoulder give 0x2 | 0x8 | 0x20 = 0x02A. The cross
        // only moves the POV, never a button bit.
        EXPECT_EQ(info.dwButtons, c.buttons);
        // dwButtonNumber is the count of pressed buttons, e.g. 3 for 0x02A.
        EXPECT_EQ(info.dwButtonNumber, c.buttonNumber);
        EXPECT_EQ(info.dwPOV, c.pov);

        JOYINFO old{};
        ASSERT_EQ(joyGetPos(0, &old), JOYERR_NOERROR);
        EXPECT_EQ(old.wXpos, c.x);
        EXPECT_EQ(old.wYpos, c.y);
        EXPECT_EQ(old.wZpos, c.z);
        // joyGetPos has room for four buttons only, so 0x02A reads as 0xA there.
        EXPECT_EQ(old.wButtons, c.buttons & 0xF);
    }
}

// A controller without the standard layout shows as it is, to the joystick
// calls only.
TEST_F(Controllers, OtherControllersShowTheirOwnAxesToTheJoystickCallsOnly) {
    // On a fresh host the stick takes identifier 0, yet XInput slot 0 stays empty.
    const int id = Host().PlugPad(FlightStick());
    pads::State s;
    s.raw.axes[0] = -32768;
    s.raw.axes[1] = 32767;
    s.raw.axes[2] = 0;
    s.raw.axes[3] = 16384;
    s.raw.axes[4] = 1234;   // beyond its four axes: not seen
    s.raw.buttons = 0x181;  // button 9 is beyond its eight
    s.raw.pov = 9000;
    Host().SetPad(id, s);

    JOYINFOEX info = Ex();
    ASSERT_EQ(joyGetPosEx(UINT(id), &info), JOYERR_NOERROR);
    // Raw axes map -32768 to 0, 0 to 32767 and 32767 to 65535; 16384 gives 49151.
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwYpos, 65535u);
    EXPECT_EQ(info.dwZpos, 32767u);
    EXPECT_EQ(info.dwRpos, 32767u + 16384u);
    // An axis the device lacks reads 0, not the resting 32767.
    EXPECT_EQ(info.dwUpos, 0u);
    // 0x181 loses bit 8 (button 9) and keeps buttons 1 and 8, so 0x81 and a count of 2.
    EXPECT_EQ(info.dwButtons, 0x81u);
    EXPECT_EQ(info.dwButtonNumber, 2u);
    EXPECT_EQ(info.dwPOV, 9000u);

    JOYCAPSA caps{};
    ASSERT_EQ(joyGetDevCapsA(UINT(id), &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Stick");
    EXPECT_EQ(caps.wNumAxes, 4u);
    EXPECT_EQ(caps.wNumButtons, 8u);
    // Four axes give Z and R but not U; the hat adds POV in four directions.
    EXPECT_EQ(caps.wCaps, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASPOV | JOYCAPS_POV4DIR);

    XINPUT_STATE state{};
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED) << "XInput sees standard pads only";
}

TEST_F(Controllers, CapabilitiesOfAStandardPad) {
    // The name holds a two-byte UTF-8 é and runs past the 31 bytes szPname keeps.
    pads::Device d = StandardPad("Pad \xC3\xA9 with a name longer than thirty-one bytes");
    Host().PlugPad(d);
    JOYCAPSA caps{};
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    // The é becomes a single '?', and the text is then cut to 31 characters.
    EXPECT_STREQ(caps.szPname, "Pad ? with a name longer than t") << "31 bytes, ASCII";
    EXPECT_EQ(caps.wMid, 0x045E);
    EXPECT_EQ(caps.wPid, 0x028E);
    EXPECT_EQ(caps.wXmin, 0u);
    EXPECT_EQ(caps.wXmax, 65535u);
    // Five axes, X, Y, Z, R and U as read in the first test, against a maximum of the 6 set on the
    // device; V always reads 0.
    EXPECT_EQ(caps.wNumAxes, 5u);
    EXPECT_EQ(caps.wMaxAxes, 6u);
    // The ten buttons mapped in the first test, out of a maximum of 32.
    EXPECT_EQ(caps.wNumButtons, 10u);
    EXPECT_EQ(caps.wMaxButtons, 32u);
    EXPECT_EQ(caps.wCaps, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASPOV | JOYCAPS_POV4DIR);

    XINPUT_CAPABILITIES x{};
    ASSERT_EQ(XInputGetCapabilities(0, XINPUT_FLAG_GAMEPAD, &x), ERROR_SUCCESS);
    EXPECT_EQ(x.Type, XINPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(x.SubType, XINPUT_DEVSUBTYPE_GAMEPAD);
    // XInput reports the device's button mask, full-scale triggers and sticks (sThumbRY of -1 is
    // all bits set), and full motor speeds because rumble is on.
    EXPECT_EQ(x.Gamepad.wButtons, 0xF3FF);
    EXPECT_EQ(x.Gamepad.bLeftTrigger, 0xFF);
    EXPECT_EQ(x.Gamepad.sThumbRY, SHORT(-1));
    EXPECT_EQ(x.Vibration.wLeftMotorSpeed, 0xFFFF);

    // The registry key is there whatever is plugged in.
    JOYCAPSA key;
    // Filling with 0x55 shows that the call really wrote szRegKey and zeroed wNumAxes.
    std::memset(&key, 0x55, sizeof key);
    // Identifier UINT_PTR(-1) asks for the registry key alone and succeeds with or without a
    // device.
    ASSERT_EQ(joyGetDevCapsA(UINT_PTR(-1), &key, sizeof key), JOYERR_NOERROR);
    EXPECT_NE(key.szRegKey[0], 0);
    EXPECT_EQ(key.wNumAxes, 0u);
}

// Identifiers and slots: the lowest free when plugged in, kept while plugged
// in; XInput slots for standard pads only, four of them.
TEST_F(Controllers, PadsTakeTheLowestFreeSlotAndKeepIt) {
    // The identifier count is 16 whatever is plugged in; identifier 16 itself is rejected as
    // JOYERR_PARMS.
    EXPECT_EQ(joyGetNumDevs(), 16u);
    const int a = Host().PlugPad(StandardPad("A"));
    // Identifiers are shared by every controller; slots are not, so B has identifier 2 but slot 1.
    const int stick = Host().PlugPad(FlightStick());
    const int b = Host().PlugPad(StandardPad("B"));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(stick, 1);
    EXPECT_EQ(b, 2);

    // Gives "-" when XInputGetState fails on the slot, and "?" when it succeeds but pads::BySlot
    // finds nothing.
    auto slotName = [](DWORD slot) -> std::string {
        XINPUT_STATE s;
        if (XInputGetState(slot, &s) != ERROR_SUCCESS) return "-";
        const pads::Pad* p = pads::BySlot(int(slot));
        return p ? p->device.name : "?";
    };
    EXPECT_EQ(slotName(0), "A");
    EXPECT_EQ(slotName(1), "B");
    EXPECT_EQ(slotName(2), "-");

    // A pulled out: its identifier and slot are free, the others keep theirs.
    Host().UnplugPad(a);
    JOYINFOEX info = Ex();
    // A valid identifier with nothing in it is JOYERR_UNPLUGGED, not JOYERR_PARMS.
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(slotName(0), "-");
    EXPECT_EQ(slotName(1), "B");
    EXPECT_EQ(joyGetPosEx(2, &info), JOYERR_NOERROR);

    // The next pad takes them.
    EXPECT_EQ(Host().PlugPad(StandardPad("C")), 0);
    EXPECT_EQ(slotName(0), "C");

    // Four slots: a fifth standard pad has a joystick identifier only.
    Host().PlugPad(StandardPad("D"));
    Host().PlugPad(StandardPad("E"));
    const int f = Host().PlugPad(StandardPad("F"));
    EXPECT_EQ(slotName(2), "D");
    EXPECT_EQ(slotName(3), "E");
    EXPECT_EQ(joyGetPosEx(UINT(f), &info), JOYERR_NOERROR);
    // A slot of -1 marks a pad that has a joystick identifier and no XInput slot.
    EXPECT_EQ(pads::ById(f)->slot, -1);
}

TEST_F(Controllers, PacketNumbersChangeOnlyWithTheState) {
    const int id = Host().PlugPad(StandardPad());
    XINPUT_STATE first{}, again{};
    ASSERT_EQ(XInputGetState(0, &first), ERROR_SUCCESS);
    pads::State s;
    // A freshly plugged pad holds a default State, so setting a default-constructed one is no
    // change.
    Host().SetPad(id, s);  // the same state once more
    ASSERT_EQ(XInputGetState(0, &again), ERROR_SUCCESS);
    EXPECT_EQ(again.dwPacketNumber, first.dwPacketNumber);

    s.pad.sThumbLX = 1;
    Host().SetPad(id, s);
    ASSERT_EQ(XInputGetState(0, &again), ERROR_SUCCESS);
    EXPECT_NE(again.dwPacketNumber, first.dwPacketNumber);
    const DWORD moved = again.dwPacketNumber;
    s.raw.buttons = 1;  // the raw view counts too
    Host().SetPad(id, s);
    ASSERT_EQ(XInputGetState(0, &again), ERROR_SUCCESS);
    // The packet number moves even though the XInput view is unchanged.
    EXPECT_NE(again.dwPacketNumber, moved);
}

// Each JOY_RETURN* flag writes its field; the others keep what they held.
TEST_F(Controllers, JoyGetPosExWritesWhatItsFlagsAskFor) {
    const int id = Host().PlugPad(StandardPad());
    pads::State s;
    // A plus cross right, full left trigger, LX at +32767 and RX at -32768. That gives X 65535, Z
    // 65535, U 0, POV 9000 (right), and one button.
    s.pad = {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_RIGHT, 255, 0, 32767, 0, -32768, 0};
    Host().SetPad(id, s);
    struct Case {
        DWORD flags;
        // A pointer to member picks which JOYINFOEX field the case checks.
        DWORD JOYINFOEX::*field;
        DWORD value;
    };
    const Case cases[] = {
        {JOY_RETURNX, &JOYINFOEX::dwXpos, 65535},      {JOY_RETURNY, &JOYINFOEX::dwYpos, 32767},
        {JOY_RETURNZ, &JOYINFOEX::dwZpos, 65535},      {JOY_RETURNR, &JOYINFOEX::dwRpos, 32767},
        {JOY_RETURNU, &JOYINFOEX::dwUpos, 0},          {JOY_RETURNV, &JOYINFOEX::dwVpos, 0},
        {JOY_RETURNPOV, &JOYINFOEX::dwPOV, 9000},      {JOY_RETURNPOVCTS, &JOYINFOEX::dwPOV, 9000},
        {JOY_RETURNBUTTONS, &JOYINFOEX::dwButtons, 1}, {JOY_RETURNBUTTONS, &JOYINFOEX::dwButtonNumber, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        JOYINFOEX info;
        // The 0xAB fill shows that a field was left untouched by the call.
        std::memset(&info, 0xAB, sizeof info);
        info.dwSize = sizeof info;
        // The extra flags leave the values the same as without them, so each case still writes
        // only its own field.
        info.dwFlags = c.flags | JOY_RETURNRAWDATA | JOY_RETURNCENTERED | JOY_USEDEADZONE;
        JOYINFOEX expected = info;
        expected.*c.field = c.value;
        // JOY_RETURNBUTTONS writes both the mask and the count, so both are expected in either row
        // that uses it.
        if (c.flags == JOY_RETURNBUTTONS) expected.dwButtons = 1, expected.dwButtonNumber = 1;
        ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
        EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);
    }
}

TEST_F(Controllers, RumbleReachesTheHostWhileEnabled) {
    Host().PlugPad(StandardPad());
    pads::Device still = StandardPad("No motors");
    still.rumble = false;
    // This pad takes identifier 1 and slot 1, with no motors.
    Host().PlugPad(still);
    XINPUT_VIBRATION v{30000, 65535};
    EXPECT_EQ(XInputSetState(0, &v), ERROR_SUCCESS);
    // The call succeeds on the slot without motors, yet only pad 0's request reaches the host, so
    // the list holds one entry.
    EXPECT_EQ(XInputSetState(1, &v), ERROR_SUCCESS) << "taken, and nothing moves";
    ASSERT_EQ(Host().rumbles.size(), 1u);
    EXPECT_EQ(Host().rumbles[0].id, 0);
    EXPECT_EQ(Host().rumbles[0].low, 30000);
    EXPECT_EQ(Host().rumbles[0].high, 65535);

    // Disabled: at rest and still; enabled: as before.
    pads::State s;
    s.pad.wButtons = XINPUT_GAMEPAD_B;
    pads::Set(0, s);
    // While disabled, XInputGetState still succeeds but reads at rest, and the host gets a 0/0
    // rumble for the pad with motors only, giving two entries.
    XInputEnable(FALSE);
    XINPUT_STATE state{};
    ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, 0);
    ASSERT_EQ(Host().rumbles.size(), 2u);
    EXPECT_EQ(Host().rumbles[1].low, 0);
    EXPECT_EQ(Host().rumbles[1].high, 0);
    // Enabling again restores the real state and resends the last speeds (30000) to the host.
    XInputEnable(TRUE);
    ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_B);
    ASSERT_EQ(Host().rumbles.size(), 3u);
    EXPECT_EQ(Host().rumbles[2].low, 30000);
}

// Bad input gets the platform's error and leaves what it points at as it was.
TEST_F(Controllers, BadInputGetsTheErrorAndChangesNothing) {
    Host().PlugPad(StandardPad());  // identifier 0, slot 0
    struct Case {
        const char* what;
        UINT result, expected;
    };
    // Each helper fills its struct with 0xAB, makes the call, and checks that the struct is
    // unchanged before returning the result. This is the "changes nothing" half of each case.
    auto joyEx = [](UINT id, DWORD size, bool null) {
        JOYINFOEX info;
        std::memset(&info, 0xAB, sizeof info);
        info.dwSize = size;
        info.dwFlags = JOY_RETURNALL;
        const JOYINFOEX before = info;
        const UINT r = joyGetPosEx(id, null ? nullptr : &info);
        EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << "joyGetPosEx " << id;
        return r;
    };
    auto joy = [](UINT id) {
        JOYINFO info;
        std::memset(&info, 0xAB, sizeof info);
        const JOYINFO before = info;
        const UINT r = joyGetPos(id, &info);
        EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << "joyGetPos " << id;
        return r;
    };
    // Takes UINT_PTR to match joyGetDevCapsA's identifier parameter.
    auto caps = [](UINT_PTR id, UINT size) {
        JOYCAPSA c;
        std::memset(&c, 0xAB, sizeof c);
        const JOYCAPSA before = c;
        const UINT r = joyGetDevCapsA(id, &c, size);
        EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0) << "joyGetDevCapsA " << id;
        return r;
    };
    auto state = [](DWORD slot) {
        XINPUT_STATE s;
        std::memset(&s, 0xAB, sizeof s);
        const XINPUT_STATE before = s;
        const DWORD r = XInputGetState(slot, &s);
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "XInputGetState " << slot;
        return r;
    };
    auto xcaps = [](DWORD slot, DWORD flags) {
        XINPUT_CAPABILITIES c;
        std::memset(&c, 0xAB, sizeof c);
        const XINPUT_CAPABILITIES before = c;
        const DWORD r = XInputGetCapabilities(slot, flags, &c);
        EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0) << "XInputGetCapabilities " << slot;
        return r;
    };
    auto vibrate = [](DWORD slot) {
        XINPUT_VIBRATION v{1, 2};
        return XInputSetState(slot, &v);
    };
    // The calls run as the array is built, in order. An empty identifier is JOYERR_UNPLUGGED for
    // joyGetPosEx and joyGetPos but JOYERR_PARMS for joyGetDevCapsA. joyGetDevCapsA needs the
    // exact size, so one byte over also fails. XInputGetCapabilities accepts flags 0 and
    // XINPUT_FLAG_GAMEPAD, and 2 is rejected.
    const Case cases[] = {
        {"joyGetPosEx, no controller", joyEx(1, sizeof(JOYINFOEX), false), JOYERR_UNPLUGGED},
        {"joyGetPosEx, identifier 16", joyEx(16, sizeof(JOYINFOEX), false), JOYERR_PARMS},
        {"joyGetPosEx, identifier -1", joyEx(UINT(-1), sizeof(JOYINFOEX), false), JOYERR_PARMS},
        {"joyGetPosEx, dwSize 0", joyEx(0, 0, false), MMSYSERR_INVALPARAM},
        {"joyGetPosEx, dwSize one short", joyEx(0, sizeof(JOYINFOEX) - 1, false), MMSYSERR_INVALPARAM},
        {"joyGetPosEx, dwSize of JOYINFO", joyEx(0, sizeof(JOYINFO), false), MMSYSERR_INVALPARAM},
        {"joyGetPosEx, null", joyEx(0, sizeof(JOYINFOEX), true), MMSYSERR_INVALPARAM},
        {"joyGetPos, no controller", joy(15), JOYERR_UNPLUGGED},
        {"joyGetPos, identifier 16", joy(16), JOYERR_PARMS},
        {"joyGetPos, null", joyGetPos(0, nullptr), MMSYSERR_INVALPARAM},
        {"joyGetDevCapsA, no controller", caps(1, sizeof(JOYCAPSA)), JOYERR_PARMS},
        {"joyGetDevCapsA, identifier 16", caps(16, sizeof(JOYCAPSA)), JOYERR_PARMS},
        {"joyGetDevCapsA, size 0", caps(0, 0), MMSYSERR_INVALPARAM},
        {"joyGetDevCapsA, size one over", caps(0, sizeof(JOYCAPSA) + 1), MMSYSERR_INVALPARAM},
        {"joyGetDevCapsA, null", joyGetDevCapsA(0, nullptr, sizeof(JOYCAPSA)), MMSYSERR_INVALPARAM},
        {"XInputGetState, empty slot", state(1), ERROR_DEVICE_NOT_CONNECTED},
        {"XInputGetState, slot 4", state(4), ERROR_BAD_ARGUMENTS},
        {"XInputGetState, XUSER_INDEX_ANY", state(XUSER_INDEX_ANY), ERROR_BAD_ARGUMENTS},
        {"XInputGetState, null", XInputGetState(0, nullptr), ERROR_BAD_ARGUMENTS},
        {"XInputSetState, empty slot", vibrate(3), ERROR_DEVICE_NOT_CONNECTED},
        {"XInputSetState, slot 4", vibrate(4), ERROR_BAD_ARGUMENTS},
        {"XInputSetState, null", XInputSetState(0, nullptr), ERROR_BAD_ARGUMENTS},
        {"XInputGetCapabilities, empty slot", xcaps(2, 0), ERROR_DEVICE_NOT_CONNECTED},
        {"XInputGetCapabilities, slot 4", xcaps(4, 0), ERROR_BAD_ARGUMENTS},
        {"XInputGetCapabilities, unknown flags", xcaps(0, 2), ERROR_BAD_ARGUMENTS},
        {"XInputGetCapabilities, null", XInputGetCapabilities(0, 0, nullptr), ERROR_BAD_ARGUMENTS},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_TRUE(Host().rumbles.empty()) << "no motor was set";
}
