/*
 * Checks how errors reach the player, the log file and the debug sink, and that the random
 * sequence restarts. The fixture replaces the user interface with a scripted one, which hands out
 * queued answers and records the boxes shown, and replaces engine stop and process exit with
 * observable hooks. The log state is a global, so it is reset around each fixture test. The last
 * two tests stand alone and use no fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/DebugPrint.h"
#include "foundation/ErrorBox.h"
#include "foundation/ErrorLog.h"
#include "foundation/Random.h"
#include "platform/DebugSink.h"
#include "platform/HeadlessUi.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;
using platform::Answer;

namespace {

// Thrown by the exit hook in place of ending the process, so control leaves errorBox and the test
// can inspect the code.
struct ExitCalled {
    int code;
};

bool g_engineStopped = false;

// A fresh log in a temporary application folder, and the engine stop and exit made observable.
class ErrorReporting : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("TARVEL_DRIVE_C");
        // With -1 the next message opens the log afresh; 0 means logging is turned off. Without
        // this reset a test would inherit the state left by the one before it.
        g_errorLogState = -1;
        g_engineStopped = false;
        setEngineStopHook([] { g_engineStopped = true; });
        setProcessExit([](int code) { throw ExitCalled{code}; });
    }
    // The hooks are process-wide, so they are cleared here to keep a later test from running into
    // the throwing exit.
    void TearDown() override {
        setEngineStopHook(nullptr);
        setProcessExit(nullptr);
        g_errorLogState = -1;
    }
    std::string log() const { return readText(folder.file("maurival.err")); }

    TempFolder folder;
    platform::ScopedHeadlessUi ui;
};

}  // namespace

// Retry gives 1 and ignore gives 0. Abort and cancel both ask for confirmation, and answering no
// shows the error again: cancel, no, ignore therefore makes three boxes and returns 0.
TEST_F(ErrorReporting, ErrorBoxAnswers) {
    struct Case {
        std::vector<Answer> answers;
        int result;
        size_t boxes;
    } cases[] = {
        {{Answer::retry}, 1, 1},
        {{Answer::ignore}, 0, 1},
        {{Answer::abort, Answer::no, Answer::retry},
         1,
         3},  // error, quit confirmation, error again
        {{Answer::cancel, Answer::no, Answer::ignore}, 0, 3},
        {{Answer::ok}, 1, 1},  // an unexpected answer goes on
    };
    for (const Case& c : cases) {
        // The same scripted interface serves all cases, so boxes from the previous case must go
        // before they are counted.
        ui.boxes.clear();
        ui.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(errorBox("Disk %d failed\n", 3), c.result);
        ASSERT_EQ(ui.boxes.size(), c.boxes);
        EXPECT_EQ(ui.boxes[0].text, "Disk 3 failed\n");
        EXPECT_EQ(ui.boxes[0].title, "Error in game");
        EXPECT_EQ(ui.boxes[0].buttons, platform::Buttons::abortRetryIgnore);
        // Their texts are English, and so are their buttons.
        EXPECT_EQ(ui.boxes[0].language, platform::Language::english);
        if (c.boxes == 3) {
            EXPECT_EQ(ui.boxes[1].text, "Do you want to quit this game ?");
            EXPECT_EQ(ui.boxes[1].title, "Abort game confirmation");
            EXPECT_EQ(ui.boxes[1].buttons, platform::Buttons::yesNo);
            EXPECT_EQ(ui.boxes[1].language, platform::Language::english);
        }
    }
    EXPECT_FALSE(g_engineStopped);
    // Only the last case, with the unexpected ok answer, leads to this log line.
    EXPECT_NE(log().find("Error : Button unknown (0) pressed\n"), std::string::npos);
}

TEST_F(ErrorReporting, AbortThenYesStopsTheEngineAndExits) {
    ui.answers = {Answer::abort, Answer::yes};
    try {
        errorBox("fatal\n");
        FAIL() << "errorBox returned";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, -1);
    }
    EXPECT_TRUE(g_engineStopped);
}

TEST_F(ErrorReporting, EmptyTextBecomesUnknownErrorAndLongTextIsCut) {
    ui.answers = {Answer::retry, Answer::retry};
    // The empty text goes through "%s" so that it is the formatted result that is empty, not the
    // format.
    errorBox("%s", "");
    errorBox("%s", std::string(1000, 'x').c_str());
    EXPECT_EQ(ui.boxes[0].text, "Unknown error\n");
    EXPECT_EQ(ui.boxes[1].text, std::string(255, 'x'));
}

TEST_F(ErrorReporting, OutOfMemoryShowsTheSizeAndRetries) {
    ui.answers = {Answer::ignore};
    // The result is 1 although the answer was ignore, for which errorBox itself gives 0. The
    // caller is told to retry either way.
    EXPECT_EQ(onOutOfMemory(1234), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot allocate 1234 bytes of memory\n");
    EXPECT_EQ(log(), "Error occured during game : \nCannot allocate 1234 bytes of memory\n");
}

TEST_F(ErrorReporting, OutOfMemoryInsideItsOwnBoxAborts) {
    // Simulates memory running out again while the box for the first failure is being shown: the
    // request for 16 bytes opens the box, and the box asks for 8 more.
    struct FailingUi : platform::HeadlessUi {
        Answer messageBox(const std::string&, const std::string&, platform::Buttons, platform::Icon,
                          platform::Language) override {
            onOutOfMemory(8);
            return Answer::retry;
        }
    };
    // The statement runs in a child process, so neither the abort nor the pointer to the local
    // FailingUi affects the other tests.
    EXPECT_DEATH(
        {
            FailingUi failing;
            platform::setUi(&failing);
            onOutOfMemory(16);
        },
        "while reporting a failed allocation");
}

TEST_F(ErrorReporting, LogIsCreatedOnceAndAppendedLineByLine) {
    EXPECT_EQ(logError("first\n"), 1);
    EXPECT_EQ(logError("second\n"), 1);
    EXPECT_EQ(log(), "Error occured during game : \nfirst\nsecond\n");
    openErrorLog();  // only once per run
    EXPECT_EQ(log(), "Error occured during game : \nfirst\nsecond\n");
}

TEST_F(ErrorReporting, LogTurnsItselfOffWhenItCannotBeWritten) {
    openErrorLog();
    std::filesystem::remove(folder.file("maurival.err"));
    // A directory under the log's name cannot be opened for appending, even by a privileged user.
    std::filesystem::create_directory(folder.file("maurival.err"));  // appending now fails
    EXPECT_EQ(logError("lost\n"), 0);
    EXPECT_EQ(g_errorLogState, 0);
    std::filesystem::remove(folder.file("maurival.err"));
    // Once the log is off, a message is dropped but still reported as handled. Only the call that
    // hit the failure returns 0.
    EXPECT_EQ(logError("also lost\n"), 1);
    EXPECT_FALSE(fileExists(folder.file("maurival.err")));
}

TEST_F(ErrorReporting, LogFollowsTheDriveFolder) {
    std::filesystem::create_directory(folder.file("drive"));
    ::setenv("TARVEL_DRIVE_C", folder.file("drive").c_str(), 1);
    logError("here\n");
    ::unsetenv("TARVEL_DRIVE_C");
    EXPECT_EQ(readText(folder.file("drive/maurival.err")), "Error occured during game : \nhere\n");

    // The log counts as open after the first message, so the state must go back to -1 before the
    // new folder is looked at.
    g_errorLogState = -1;
    ::setenv("TARVEL_DRIVE_C", folder.file("no/such/folder").c_str(), 1);
    EXPECT_EQ(logError("nowhere\n"), 1);
    ::unsetenv("TARVEL_DRIVE_C");
    EXPECT_EQ(g_errorLogState, 0);
}

TEST(DebugPrint, FormatsIntoTheSinkAndCutsLongTexts) {
    std::vector<std::string> seen;
    platform::setDebugSink([&](std::string_view text) { seen.emplace_back(text); });
    debugPrint("Cdd: mode %dx%d\n", 640, 480);
    debugPrint("%s", std::string(499, 'a').c_str());
    debugPrint("%s", std::string(800, 'b').c_str());
    // The sink captures the local vector by reference and must be removed before that vector goes
    // out of scope.
    platform::setDebugSink(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "Cdd: mode 640x480\n");
    EXPECT_EQ(seen[1], std::string(499, 'a'));
    EXPECT_EQ(seen[2], std::string(499, 'b'));
}

TEST(Random, NeverSeededSequence) {
    randomReset();
    EXPECT_EQ(randomNext(), 41);
    EXPECT_EQ(randomNext(), 18467);
    EXPECT_EQ(randomNext(), 6334);
    // Resetting returns the generator to its starting point, so 41 comes first again.
    randomReset();
    EXPECT_EQ(randomNext(), 41);
}
