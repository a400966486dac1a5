/*
 * Tests the display device mostly without 3D: the layout of its back buffer, colour packing,
 * clipped fills, locking, copying to a window and the errors that end the program. Such an error
 * releases the display, shows a message box and calls the exit function. The fixture installs an
 * exit function that throws, so control comes back to the test, and a headless user interface
 * keeps the boxes for checking. A display can be used again after that, but only once SetFormat
 * has given it a new buffer.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/Cdd.h"
#include "platform/HeadlessUi.h"
#include "platform/RecordingHardware3d.h"
#include "platform/ViewSurface.h"

namespace {

// Carries the exit code out of the Cdd method that failed. Throwing also keeps the code after the
// exit call from running, as a real exit would.
struct Exited {
    int code;
};

// The user interface is declared before the display, so it is still there while the display is
// destroyed.
class Display : public ::testing::Test {
protected:
    Display() {
        Cdd::setExitFunction([](int code) { throw Exited{code}; });
    }
    // The exit function is shared by all Cdd objects, so the throwing one must not stay installed
    // after the test.
    ~Display() override { Cdd::setExitFunction(nullptr); }

    // Runs a step that must end the program; answers the exit code and checks the box.
    template <class Step>
    int fatal(Step step, const std::string& message) {
        // Stays -1 if the step returns normally, which no caller accepts as the failure code.
        int code = -1;
        try {
            step();
        } catch (const Exited& e) {
            code = e.code;
        }
        // Counts all boxes since the list was last cleared, so a test that calls this twice must
        // clear it in between.
        EXPECT_EQ(ui.boxes.size(), 1u);
        if (!ui.boxes.empty()) {
            EXPECT_EQ(ui.boxes.back().text, message);
            EXPECT_EQ(ui.boxes.back().title, "Direct Draw Error");
        }
        return code;
    }

    platform::ScopedHeadlessUi ui;
    Cdd display;
};

}  // namespace

TEST_F(Display, BackBufferIsRgb565WithAPitchOfWholeWords) {
    display.SetFormat(3, 2);
    EXPECT_EQ(display.width(), 3);
    EXPECT_EQ(display.height(), 2);
    // Three pixels take 6 bytes, rounded up to a multiple of 4. A row of 640 pixels takes 1280 and
    // needs no padding.
    EXPECT_EQ(display.pitch(), 8);
    EXPECT_EQ(display.redMask(), 0xF800u);
    EXPECT_EQ(display.greenMask(), 0x07E0u);
    EXPECT_EQ(display.blueMask(), 0x001Fu);
    EXPECT_NE(display.Lock(), nullptr);
    EXPECT_EQ(display.isLocked(), 1);
    display.unlock();
    EXPECT_EQ(display.isLocked(), 0);

    display.SetFormat(640, 480);
    EXPECT_EQ(display.pitch(), 1280);
    // Sizes out of range are limited, not refused. A height of 0 leaves no buffer, so Lock answers
    // null and does not count as locked.
    display.SetFormat(100000, -5);
    EXPECT_EQ(display.width(), Cdd::kMaxSide);
    EXPECT_EQ(display.height(), 0);
    EXPECT_EQ(display.Lock(), nullptr);
    EXPECT_EQ(display.isLocked(), 0);
}

TEST_F(Display, MasksAndPacking) {
    // The width is the number of set bits and the shift is the place of the lowest one: 0xF800 is
    // five ones above eleven zeros.
    EXPECT_EQ(Cdd::maskWidth(0xF800), 5);
    EXPECT_EQ(Cdd::maskShift(0xF800), 11);
    EXPECT_EQ(Cdd::maskWidth(0x07E0), 6);
    EXPECT_EQ(Cdd::maskShift(0x07E0), 5);
    EXPECT_EQ(display.packColour(makeColour(0xFF, 0xFF, 0xFF)), 0xFFFFu);
    // Each channel keeps its top bits: 0x80 gives 16 in red (0x8000), 0x40 gives 16 in green
    // (0x0200) and 0x20 gives 4 in blue, together 0x8204. No SetFormat came before, so the masks
    // hold from construction.
    EXPECT_EQ(display.packColour(makeColour(0x80, 0x40, 0x20)), 0x8204u);
}

TEST_F(Display, FillRectangleIsExclusiveAndClipped) {
    display.SetFormat(6, 4);
    display.FillRectangle(-3, -3, 100, 100, makeColour(0, 0, 0));
    // Covers columns 1 and 2 and rows 1 to 3, because the right and bottom edges are left out.
    display.FillRectangle(1, 1, 3, 4, makeColour(0xFF, 0xFF, 0xFF));
    display.FillRectangle(4, 2, 2, 3, makeColour(0xFF, 0xFF, 0xFF));  // empty
    // Six pixels make a pitch of 12 bytes, already whole words, so rows can be indexed by the
    // width alone.
    const uint16_t* p = display.Lock();
    display.unlock();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(p[y * 6 + x], x >= 1 && x < 3 && y >= 1 ? 0xFFFF : 0) << x << "," << y;
}

TEST_F(Display, LockingTwiceEndsTheProgramWithFailure) {
    display.SetFormat(8, 8);
    display.Lock();
    int code = fatal([&] { display.Lock(); }, "Cdd::Lock : Surface locked");
    EXPECT_NE(code, 0);
    EXPECT_EQ(display.width(), 0);  // released before the box
    EXPECT_EQ(display.isLocked(), 0);
}

TEST_F(Display, UsingTheBufferWhileLockedIsFatal) {
    struct Case {
        void (*step)(Cdd&);
        const char* message;
    } cases[] = {
        {[](Cdd& d) { d.FillRectangle(0, 0, 1, 1, {}); }, "Cdd::FillRectangle Surface locked"},
        {[](Cdd& d) { d.Show(); }, "Cdd::Show : Surface locked"},
        {[](Cdd& d) { d.SetFormat(4, 4); }, "Cdd::SetFormat : Surface locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui.boxes.clear();
        // The fatal step of the previous case released the buffer and its lock, so each case needs
        // a new set-up before it can lock again.
        display.SetFormat(8, 8);
        display.Lock();
        EXPECT_EQ(fatal([&] { c.step(display); }, c.message), Cdd::kFailureExitCode);
    }
    display.SetFormat(8, 8);
    display.Show();  // unlocked: nothing to say
    // This one box is left from the last case; Show added none.
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// Without a step name the text begins with a general heading; with one, the name stands directly
// before the code. A code that is not known is still printed, followed by "Unknown error."
TEST_F(Display, ErrorTextNamesTheCode) {
    EXPECT_NE(fatal([&] { display.Directdrawerror(0x8876023C, nullptr); },
                    "DirectDraw error\n(Err 0x8876023c) Change your display settings to 16 "
                    "bits(65536 or 32768 colors)\n"),
              0);
    ui.boxes.clear();
    fatal([&] { display.Directdrawerror(0x12345678, "SetFormat : CreateSurface2"); },
          "SetFormat : CreateSurface2(Err 0x12345678) Unknown error.\n");
}

namespace {

// A client area that records what is presented into it.
struct Client : platform::ViewSurface {
    Client(int w, int h) : width(w), height(h) {}
    int clientWidth() const override { return width; }
    int clientHeight() const override { return height; }
    void present(const uint16_t* pixels, int pitchBytes, int w, int h, int x, int y) override {
        presented = {w, h, x, y};
        first = pixels[0];
        // The pitch is in bytes and the pixels have two each, hence the halving.
        last = pixels[(h - 1) * (pitchBytes / 2) + (w - 1)];
    }
    int width, height;
    // Remains at -1 when nothing is presented.
    std::array<int, 4> presented{-1, -1, -1, -1};
    uint16_t first = 0, last = 0;
};

}  // namespace

TEST_F(Display, ShowInWindowCopiesInsideAOnePixelBorder) {
    display.SetFormat(640, 480);
    uint16_t* p = display.Lock();
    // Every pixel holds its own index, cut to 16 bits, so a copy that starts or ends at the wrong
    // place shows in the first or last value.
    for (int i = 0; i < 640 * 480; ++i) p[i] = uint16_t(i);
    display.unlock();
    struct Case {
        int w, h;
        std::array<int, 4> presented;  // width, height, at x, y
    } cases[] = {
        {640, 480, {638, 478, 1, 1}},  // from (0, 0) to (638, 478), right and bottom exclusive
        {700, 500, {639, 479, 1, 1}},  // the buffer's last column and row are never shown
        {1, 1, {-1, -1, -1, -1}},      // nothing fits
    };
    for (const Case& c : cases) {
        Client client(c.w, c.h);
        display.showInWindow(0, 0, &client);
        EXPECT_EQ(client.presented, c.presented) << c.w;
        if (c.presented[0] > 0) {
            EXPECT_EQ(client.first, 0);
            // For the 640x480 client the last pixel is row 477, column 637: 477 * 640 + 637 =
            // 305917, which is 43773 in 16 bits.
            EXPECT_EQ(client.last, uint16_t((c.presented[1] - 1) * 640 + c.presented[0] - 1));
        }
    }
    // Show presents the whole buffer in the display's own window.
    Client window(800, 400);
    display.SetFormat(&window, 640, 480, 16, 0, 1);
    display.Show();
    // Show leaves no border: each side is the smaller of buffer and window, 640 of 800 and 400 of
    // 480.
    EXPECT_EQ(window.presented, (std::array<int, 4>{640, 400, 0, 0}));
}

TEST_F(Display, AFailing3dStepEndsTheProgramNamingIt) {
    platform::RecordingHardware3d backend;
    // Unlike a device that cannot be created, a failed start is not retried without 3D. Its
    // message has no step name before the code.
    backend.startFailure = platform::result3d::generic;
    Cdd with3d(backend);
    EXPECT_EQ(fatal([&] { with3d.SetFormat(nullptr, 64, 48, 16, 0, 0); },
                    "(Err 0x80004005) The display device failed without saying why.\n"),
              Cdd::kFailureExitCode);
    ui.boxes.clear();
    // The start has to succeed now, or the set-up would end before it asks for the texture
    // formats.
    backend.startFailure = platform::result3d::ok;
    backend.formatsFailure = platform::result3d::outOfVideoMemory;
    fatal([&] { with3d.SetFormat(nullptr, 64, 48, 16, 0, 0); },
          "EnumTextureFormats(Err 0x8876017c) DirectDraw does not have enough display memory to "
          "perform the operation.\n");
    EXPECT_EQ(backend.liveDevices, 0);  // released before the box
}
