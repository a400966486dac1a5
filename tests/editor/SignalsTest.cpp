#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "editor/Signals.h"
#include "foundation/ErrorLog.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

// Runs the handlers in a child process that raises the signal `times` times; returns its wait
// status.
int statusAfterRaising(int signal, int times = 1) {
    pid_t child = ::fork();
    if (child == 0) {
        installSignalHandlers();
        for (int k = 0; k < times; ++k) std::raise(signal);
        ::_exit(signalQuitRequested() ? 10 : 11);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

}  // namespace

TEST(Signals, FaultsAreLoggedThenTakeTheirDefaultAction) {
    TempFolder folder;
    g_errorLogState = -1;
    openErrorLog();
    const int status = statusAfterRaising(SIGSEGV);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(readText(folder.file("maurival.err")),
              "Error occured during game : \nSegmentation violation error\n");
    g_errorLogState = -1;
}

TEST(Signals, InterruptAndTerminationAskToQuit) {
    TempFolder folder;
    g_errorLogState = -1;
    openErrorLog();
    for (int signal : {SIGINT, SIGTERM}) {
        const int status = statusAfterRaising(signal);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 10);
    }
    EXPECT_EQ(readText(folder.file("maurival.err")),
              "Error occured during game : \nCtrl-C detected\nTermination request\n");
    g_errorLogState = -1;
}

// A second request while the first is under way ends the program: an editor stuck in a long
// task, or a test waiting for ever, still ends on a termination request.
TEST(Signals, ASecondRequestEndsTheProgram) {
    TempFolder folder;
    g_errorLogState = -1;
    for (int signal : {SIGINT, SIGTERM}) {
        const int status = statusAfterRaising(signal, 2);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
    }
    g_errorLogState = -1;
}

TEST(Signals, Texts) {
    EXPECT_STREQ(signalText(SIGABRT), "Abort error");
    EXPECT_STREQ(signalText(SIGFPE), "Floating-point error");
    EXPECT_STREQ(signalText(SIGILL), "Illegal instruction error");
    EXPECT_STREQ(signalText(SIGHUP), "");
}
