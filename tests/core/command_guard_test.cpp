/*
 * Checks that a failing command or performance loop is reported once and leaves nothing marked as
 * running, locked or open. The tests hook errors.snapshot, which runs while the failure is being
 * reported, and look at the state at that moment as well as after the call. A command is still
 * running at its report, while a loop has already ended, freed its buttons and closed the serial
 * port.
 */
#include "support/command_fixture.h"
#include "score/kana_table.h"
#include "support/session_fixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <stdexcept>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;

using GuardTest = CommandFakes;

TEST_F(GuardTest, AFailureIsReportedOnceWithItsTextWhileTheCommandStillCounts)
{
    std::vector<bool> runningAtReport;
    errors.snapshot = [&] { runningAtReport.push_back(guard.commandRunning()); };
    bool runningInside = false;
    guard.run(
        [&] {
            runningInside = guard.commandRunning();
            throw std::runtime_error("disk full");
        },
        "書き込みエラー！");
    EXPECT_TRUE(runningInside);
    EXPECT_THAT(errors.reported, ElementsAre("disk full"));
    EXPECT_THAT(errors.texts, ElementsAre("書き込みエラー！"));
    EXPECT_THAT(runningAtReport, ElementsAre(true)) << "the box is part of the command";
    EXPECT_FALSE(guard.commandRunning());
}

using LoopTest = CommandFakes;

TEST_F(LoopTest, WhateverALoopThrowsItsButtonsComeBackAndTheSerialPortCloses)
{
    std::optional<LockedButtons> lockedAtReport;
    std::vector<std::string> serialAtReport;
    // Starts as true, and lockedAtReport starts without a value, so the checks below fail if the
    // snapshot never runs.
    bool runningAtReport = true;
    errors.snapshot = [&] {
        lockedAtReport = buttons.locked();
        serialAtReport = serial.calls;
        runningAtReport = loops.running();
    };
    loops.runLocked(Loop::ReadAloud, [] { throw std::runtime_error("port gone"); });
    EXPECT_THAT(errors.reported, ElementsAre("port gone"));
    EXPECT_EQ(lockedAtReport, LockedButtons{});
    EXPECT_THAT(serialAtReport, ElementsAre("close"));
    EXPECT_FALSE(runningAtReport) << "reported once the loop is over";

    // Not a failure the program knows how to report: it goes on up, but nothing stays locked.
    serial.calls.clear();
    // An int is no std::exception, so it passes out to the caller unreported: the number of
    // reports stays at the 1 from the run above, while the clean-up must happen all the same.
    EXPECT_THROW(loops.runLocked(Loop::SerialReceive, [] { throw 42; }), int);
    EXPECT_TRUE(buttons.locked().empty());
    EXPECT_THAT(serial.calls, ElementsAre("close"));
    EXPECT_FALSE(loops.running());
    EXPECT_FALSE(guard.commandRunning());
    EXPECT_EQ(errors.reported.size(), 1u);
}

// One count left standing would switch plug and find off for the rest of the run.
TEST_F(SessionTest, ThePortSearchStillRunsAfterEachKindOfFailedCommand)
{
    const struct {
        const char* what;
        std::function<void()> fail;
    } cases[] = {
        {"a refused connect", [&] {
             midi.failingOpens = OpenFailure{.cause = "refused"};
             session.ports().connectPort();
             // Lifted again, so that only something the failed command left behind could stop the
             // poll that follows.
             midi.failingOpens.reset();
         }},
        {"a bad variation field", [&] {
             sound.msb = "x";
             session.sound().applyVariation();
         }},
        {"a failed read-aloud", [&] {
             session.score().pressKana(KanaTable[5]);
             // G is no hexadecimal digit, so the program field cannot be converted; the kana
             // pressed before gives the Score a syllable to read.
             voice.program = "G1";
             session.performances().readAloud();
             voice.program = "00";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t reported = errors.reported.size();
        c.fail();
        EXPECT_EQ(errors.reported.size(), reported + 1);
        // A new name for each case gives the poll a changed port list to find.
        midi.ports.push_back(std::string("After ") + c.what);
        EXPECT_TRUE(session.ports().pollPorts());
    }
}

}  // namespace
}  // namespace pomelux::test
