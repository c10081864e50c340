/*
 * Checks what a message looks like on standard output and what it does to the exit code. Output is
 * captured around a single call and compared as a whole, prefix and line end included.
 */
#include "core/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "core/config_block.h"
#include "core/run_state.h"
#include "support/in_process.h"

namespace {

class Messages : public zavtest::InProcessTest {
protected:
    Messages() : InProcessTest({.driveCAtWork = true}) {}

    // The program is started anew before each test, so the exit code left at 129 by an earlier one
    // does not carry over.
    void SetUp() override {
        InProcessTest::SetUp();
        startProgram({});
    }
    std::string report(MessageKind kind, const std::string& message) {
        testing::internal::CaptureStdout();
        reportMessage(kind, message.data(), static_cast<int>(message.size()));
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Messages, EachKindHasItsPrefixAndOnlyAnErrorSetsTheExitCode) {
    EXPECT_EQ(report(MessageKind::Info, "Macro file created"), "ZAV:  Macro file created\n");
    EXPECT_EQ(report(MessageKind::Warning, "careful"), "ZAV Warning:  careful\n");
    // A value outside the three kinds used here is printed with the plain prefix of Info and
    // leaves the exit code alone.
    EXPECT_EQ(report(static_cast<MessageKind>(7), "odd"), "ZAV:  odd\n");
    EXPECT_EQ(runState.exitCode, 0);
    // Pausing is off in this fixture, and the output is no terminal: no bell, no prompt.
    EXPECT_EQ(report(MessageKind::Error, "bad"), "ZAV Error:  bad\n");
    EXPECT_EQ(runState.exitCode, 129);
    EXPECT_EQ(report(MessageKind::Error, "again"), "ZAV Error:  again\n");
    // A later Info does not take back the 129 that the Error has set.
    EXPECT_EQ(report(MessageKind::Info, "after"), "ZAV:  after\n");
    EXPECT_EQ(runState.exitCode, 129);
}

TEST_F(Messages, TextIsCutTo255Characters) {
    std::string message(255, 'm');
    // The limit counts the message text alone; the prefix comes on top of the 255 characters.
    EXPECT_EQ(report(MessageKind::Warning, message + "tail beyond the limit"), "ZAV Warning:  " + message + "\n");
}

TEST_F(Messages, NotFoundNamesTheFile) {
    FileName name;
    name.assign("C:\\CFG\\ZAV.DAT");
    testing::internal::CaptureStdout();
    reportNotFound(name);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZAV Error:  C:\\CFG\\ZAV.DAT cannot be found\n");
    EXPECT_EQ(runState.exitCode, 129);
}

}  // namespace
