// The display device's decisions over the capabilities a hardware 3D backend reports: drivers,
// size, z-buffer, texture formats, slots, the retry without 3D, and its debug lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Cdd.h"
#include "platform/DebugSink.h"
#include "platform/RecordingHardware3d.h"

namespace {

using platform::Driver3d;
using platform::PixelFormat3d;

// Left at its defaults, the result passes every filter the tests below exercise, so a case
// switches off just the property it is about.
Driver3d driver(const std::string& name, bool renders16 = true, bool perspective = true) {
    Driver3d d;
    d.name = name;
    d.description = name + " device";
    d.renders16 = renders16;
    d.perspectiveTextures = perspective;
    d.depthBits = {16, 24};
    return d;
}

// Collects the debug lines of all displays a test creates. Nothing clears the list between the
// cases of a loop, so said() after a loop may find a line from an earlier case.
class Setup : public ::testing::Test {
protected:
    Setup() {
        platform::setDebugSink([this](std::string_view text) { debug.emplace_back(text); });
    }
    // The sink captures this fixture, so it has to be replaced before the list it writes to is
    // destroyed.
    ~Setup() override { platform::setDebugSink({}); }

    // Matches a whole line exactly, its newline included; a part of a line is not found.
    bool said(const std::string& line) const {
        return std::find(debug.begin(), debug.end(), line) != debug.end();
    }

    platform::RecordingHardware3d backend;
    std::vector<std::string> debug;
};

}  // namespace

// The chosen number counts recorded drivers, with -1 for none. Windowed, the last driver that
// renders 16 bits wins: of a, b and c, where c cannot, all three are recorded and b, number 1, is
// taken. Full screen ignores that ability and takes the last recorded one. A driver without
// perspective textures is not recorded, so it uses up no number.
TEST_F(Setup, DriverChoice) {
    struct Case {
        const char* what;
        std::vector<Driver3d> drivers;
        int no3d, fullscreen;
        int recorded, chosen, canDoWindow;
    } cases[] = {
        {"no-3D with drivers", {driver("a")}, 1, 0, 1, -1, 0},
        {"the last 16-bit one", {driver("a"), driver("b"), driver("c", false)}, 0, 0, 3, 1, 1},
        {"full screen takes the last", {driver("a"), driver("c", false)}, 0, 1, 2, 1, 0},
        {"no perspective: not recorded", {driver("a"), driver("flat", true, false)}, 0, 0, 1, 0, 1},
        {"nothing that renders 16 bits", {driver("c", false)}, 0, 0, 1, -1, 0},
        {"no driver at all", {}, 0, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.caps.drivers = c.drivers;
        Cdd display(backend);
        display.SetFormat(nullptr, 64, 48, 16, c.fullscreen, c.no3d);
        EXPECT_EQ(display.driverCount(), c.recorded);
        EXPECT_EQ(display.chosenDriver(), c.chosen);
        EXPECT_EQ(display.has3d(), c.chosen >= 0 ? 1 : 0);
        EXPECT_EQ(display.canDoWindow(), c.canDoWindow);
        // The backend is shared by all cases, so this count is right only if each display gives
        // its device back when it goes out of scope at the end of the loop body.
        EXPECT_EQ(backend.liveDevices, c.chosen >= 0 ? 1 : 0);
    }
    // A ramp device is skipped; the recorded ones are numbered in order.
    Driver3d ramp = driver("ramp");
    // The ramp device holds place 0 in the backend's list, so the recorded driver keeps index 1
    // there, while its debug line counts it as 0. No SetFormat is called here: the drivers are
    // already enumerated by the constructor.
    ramp.rgbColourModel = false;
    backend.caps.drivers = {ramp, driver("a")};
    debug.clear();
    Cdd display(backend);
    ASSERT_EQ(display.driverCount(), 1);
    EXPECT_EQ(display.driver(0).index, 1);
    EXPECT_TRUE(said("Enum Driver 0 a device a\n"));
    EXPECT_TRUE(said("can do window 1\n"));
}

TEST_F(Setup, SixteenDriversAtMostAndNamesOfAnyLength) {
    backend.caps.drivers.clear();
    // One driver more than fits. The first sixteen are kept and the seventeenth is dropped, so the
    // last recorded one is "driver 15", and the set-up below chooses it.
    for (int i = 0; i < 17; ++i)
        backend.caps.drivers.push_back(driver("driver " + std::to_string(i)));
    backend.caps.drivers[3].name = std::string(500, 'n');
    backend.caps.drivers[3].description = std::string(500, 'd');
    Cdd display(backend);
    EXPECT_EQ(display.driverCount(), Cdd::kMaxDrivers);
    EXPECT_EQ(display.driver(15).name, "driver 15");
    // Long texts are cut, not refused: a name keeps 30 characters and a description 50.
    EXPECT_EQ(display.driver(3).name, std::string(30, 'n'));
    EXPECT_EQ(display.driver(3).description, std::string(50, 'd'));
    EXPECT_TRUE(said("Stopping enumaration : DDDRIVERMAX reached \n"));
    display.SetFormat(nullptr, 8, 8, 16, 0, 0);
    EXPECT_EQ(display.chosenDriver(), 15);
}

// Each side is limited on its own: 2000 is cut to the desktop's 1024, while 700 is under 768 and
// stays.
TEST_F(Setup, SizeIsHeldToTheDesktopWhenWindowed) {
    backend.caps.desktopWidth = 1024;
    backend.caps.desktopHeight = 768;
    Cdd display(backend);
    display.SetFormat(nullptr, 2000, 700, 16, 0, 0);
    EXPECT_EQ(display.width(), 1024);
    EXPECT_EQ(display.height(), 700);
    // The device's target must get the limited size, not the size asked for, or it would not match
    // the back buffer.
    EXPECT_EQ(backend.callsStartingWith("createDevice").back(), "createDevice 0 1024x700");
    // Full screen: no mode change, the buffer is the size asked.
    display.SetFormat(nullptr, 2000, 700, 16, 1, 1);
    EXPECT_EQ(display.width(), 2000);
    EXPECT_EQ(display.isWindowed(), 0);
    // The desktop no longer limits a full-screen size, but kMaxSide still does.
    display.SetFormat(nullptr, 100000, 10, 16, 1, 1);
    EXPECT_EQ(display.width(), Cdd::kMaxSide);
}

TEST_F(Setup, FullScreenTakesTheHighestRefreshOf640x480) {
    backend.caps.modes = {{800, 600, 16, 85},
                          {640, 480, 16, 75},
                          {640, 480, 16, 60},
                          {640, 480, 32, 100},
                          {1 << 20, 480, 16, 50}};
    Cdd display(backend);
    ASSERT_EQ(display.displayModes().size(), 4u);             // the 32-bit mode is not listed
    EXPECT_EQ(display.displayModes().back().width, 1 << 20);  // the key does not overflow
    display.SetFormat(nullptr, 640, 480, 16, 1, 1);
    // 640x480 is offered at 75 and 60 in 16 bits. The rate of 100 belongs to a 32-bit mode, so it
    // must not win.
    EXPECT_EQ(display.refreshRate(), 75);
    EXPECT_TRUE(said("SETDISPLAYMODE 640 480 16 75\n"));
    EXPECT_TRUE(said("Enum Video Mode : 16 bbp 800x600 rate:85\n"));
}

TEST_F(Setup, AFailed3dTargetRestartsOnceWithout3d) {
    // Makes just the first device creation fail. The display then starts over without 3D, keeps
    // the size asked for and still has a buffer that can be locked.
    backend.failDevices = 1;
    Cdd display(backend);
    display.SetFormat(nullptr, 64, 48, 16, 0, 0);
    EXPECT_EQ(display.has3d(), 0);
    EXPECT_EQ(display.width(), 64);
    EXPECT_NE(display.Lock(), nullptr);
    display.unlock();
    // The second pass asks for no device, so there is a single call. It also logs its own line in
    // place of a second BEGIN.
    EXPECT_EQ(backend.callsStartingWith("createDevice").size(), 1u);
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "BEGIN SETFORMAT\n"), 1);
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "RETRY ALL SETFORMAT\n"), 1);
    // The next set-up tries the 3D device again.
    display.SetFormat(nullptr, 64, 48, 16, 0, 0);
    EXPECT_EQ(display.has3d(), 1);
}

// The order of the offer does not matter: 8, 32, 16 gives 32. Depth 0 stands both for nothing
// offered and for a z-buffer that could not be created.
TEST_F(Setup, TheDeepestZBufferOffered) {
    struct Case {
        std::vector<int> offered;
        bool fails;
        int depth;
    } cases[] = {
        {{16, 24}, false, 24}, {{8, 32, 16}, false, 32}, {{8}, false, 8},
        {{}, false, 0},        {{24}, true, 0},
    };
    for (const Case& c : cases) {
        backend.caps.drivers = {driver("a")};
        backend.caps.drivers[0].depthBits = c.offered;
        backend.failDepth = c.fails;
        Cdd display(backend);
        display.SetFormat(nullptr, 16, 16, 16, 0, 0);
        EXPECT_EQ(display.zBufferDepth(), c.depth);
        EXPECT_EQ(display.has3d(), 1);  // a display without a z-buffer still draws
    }
    // The lines of all five cases are still in the list; the failing case, which offers 24 bits,
    // is the last of them.
    EXPECT_TRUE(said("ddsd.dwZBufferBitDepth=24\n"));
    EXPECT_TRUE(said("ERROR\n"));
}

// Format 0 has no alpha, format 1 has several alpha bits and format 2 has a single one. Among
// formats without alpha a later one replaces an earlier one, so 565 followed by 555 leaves 555. An
// 8-bit alpha is taken if no 4-bit alpha came before it. Palette and 24-bit formats are passed
// over, and a kind that is not offered stays all zero.
TEST_F(Setup, TextureFormatsByTheirAlpha) {
    const PixelFormat3d f565{16, 0xF800, 0x07E0, 0x001F, 0};
    const PixelFormat3d f555{16, 0x7C00, 0x03E0, 0x001F, 0};
    const PixelFormat3d f4444{16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    const PixelFormat3d f1555{16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    const PixelFormat3d f8332{16, 0x00E0, 0x001C, 0x0003, 0xFF00};
    PixelFormat3d palette{8, 0, 0, 0, 0};
    palette.palette = true;
    const PixelFormat3d f888{24, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    struct Case {
        std::vector<PixelFormat3d> offered;
        PixelFormat3d f0, f1, f2;
    } cases[] = {
        {{f565, f555, f4444, f1555}, f555, f4444, f1555},
        {{f1555, f4444, f8332}, {}, f4444, f1555},  // a 4-bit alpha once found stays
        {{f8332, f1555}, {}, f8332, f1555},
        {{palette, f888, f565}, f565, {}, {}},
    };
    for (const Case& c : cases) {
        backend.formats = c.offered;
        Cdd display(backend);
        display.SetFormat(nullptr, 16, 16, 16, 0, 0);
        EXPECT_EQ(display.textureFormat(0), c.f0);
        EXPECT_EQ(display.textureFormat(1), c.f1);
        EXPECT_EQ(display.textureFormat(2), c.f2);
    }
    // The masks are printed in hexadecimal without leading zeros, in the order red, green, blue,
    // alpha.
    EXPECT_TRUE(said("Cdd:enumtextureformat[1]: f00:f0:f:f000\n"));
}

TEST_F(Setup, SlotsAreTheTexturesThatFitUpTo64) {
    // The display finds the number by creating textures until the backend refuses one or 64 exist:
    // a limit of 1000 gives 64, a limit of 10 gives 10.
    for (auto [limit, slots] : {std::pair{1000, 64}, std::pair{10, 10}, std::pair{0, 0}}) {
        backend.textureLimit = limit;
        Cdd display(backend);
        display.SetFormat(nullptr, 16, 16, 16, 0, 0);
        EXPECT_EQ(display.textureSlotCount(), slots);
        EXPECT_EQ(backend.liveTextures, 0);  // the probes are released again
        EXPECT_TRUE(said("countLoadableTexture(256):" + std::to_string(slots) + "\n"));
    }
    // None of the memories a texture can live in: no slots.
    backend.textureLimit = 1000;
    backend.caps.drivers[0].texturesVideo = false;
    Cdd display(backend);
    display.SetFormat(nullptr, 16, 16, 16, 0, 0);
    EXPECT_EQ(display.textureSlotCount(), 0);
    // Without 3D there are none either.
    display.SetFormat(16, 16);
    // The SetFormat with two arguments sets up without 3D, and the count must be 0 after it too.
    EXPECT_EQ(display.textureSlotCount(), 0);
}

TEST_F(Setup, WithoutHardwareThereIsNo3d) {
    // Asking for 3D here is no error: the set-up goes through in memory at the full size.
    Cdd display;  // the default backend: no 3D hardware
    display.SetFormat(nullptr, 640, 480, 16, 0, 0);
    EXPECT_EQ(display.has3d(), 0);
    EXPECT_EQ(display.width(), 640);
    EXPECT_EQ(display.driverCount(), 0);
}
