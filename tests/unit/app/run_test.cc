// Every way the program ends, through main's own run: what a step throws
// (or the normal end, when the step comes back) goes through the ending
// sequence, whose output the fake terminal keeps.

#include "app/run.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "datafile/byte_file.h"
#include "platform/break_monitor_stop.h"
#include "platform/process.h"
#include "support/break_key.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"
#include "support/faulty_file_system.h"
#include "support/report_text.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

const CallSite site{"/tree/src/app/flow.cc", 57};

class EndingTest : public ::testing::Test {
 protected:
  void startConsole(bool outputRedirected, bool inputRedirected) {
    terminal = FakeTerminal();
    terminal.setOutputRedirected(outputRedirected);
    terminal.setInputRedirected(inputRedirected);
    terminal.setBreakFlag(&breakRequested);
    breakRequested = false;
    console.reset();
    console.emplace(terminal, terminal.screen(), breakRequested);
  }

  void TearDown() override { stopBreakMonitor(); }

  // main's run with the step as its dialogue.
  struct Ended {
    EndReason reason;
    int exitStatus;
  };
  Ended runToTheEnd(const std::function<void()>& step) {
    const ProgramEnd end = runToEnd(step, *console, dataFile, reserve);
    return {end.reason(), end.exitStatus()};
  }

  FakeTerminal terminal;
  BreakFlag breakRequested{false};
  std::optional<Console> console;
  ByteFile dataFile;
  MemoryReserve reserve;
};

TEST_F(EndingTest, ARunTimeErrorIsReportedOnItsOwnLineAndEndsWith255) {
  startConsole(true, true);
  const Ended ended = runToTheEnd([&] {
    console->printText("Processing");
    raiseRunTimeError(errors::pathFileAccessError, site);
  });
  EXPECT_EQ(ended.reason, EndReason::report);
  EXPECT_EQ(ended.exitStatus, 255);
  EXPECT_EQ(terminal.output(),
            "Processing\r\n" + reportLine(errors::pathFileAccessError, site) + "\r\n");
}

TEST_F(EndingTest, TheNormalEndSaysNothingAndEndsWith0) {
  startConsole(true, false);
  Ended ended = runToTheEnd([&] { console->printLine("Process Complete"); });
  EXPECT_EQ(ended.reason, EndReason::normal);
  EXPECT_EQ(ended.exitStatus, 0);
  EXPECT_EQ(terminal.output(), "Process Complete\r\n");
  // No key wait on the console either.
  startConsole(false, false);
  terminal.typeBytes("k");
  ended = runToTheEnd([&] { console->printLine("Process Complete"); });
  EXPECT_EQ(ended.exitStatus, 0);
  EXPECT_EQ(terminal.screenText(), "Process Complete");
  EXPECT_EQ(terminal.keysLeft(), 1u);
  EXPECT_FALSE(terminal.inProgramMode());
}

TEST_F(EndingTest, ABreakSaysBreakWhereTheOutputStandsAndEndsWith0) {
  startConsole(true, true);
  const Ended ended = runToTheEnd([&] {
    console->printText("Processing");
    breakProgram();
  });
  EXPECT_EQ(ended.reason, EndReason::userBreak);
  EXPECT_EQ(ended.exitStatus, 0);
  EXPECT_EQ(terminal.output(), "Processing*Break*");
}

TEST_F(EndingTest, ThePendingBreakIsTakenAtTheNextCheck) {
  startConsole(true, true);
  checkBreak(breakRequested);  // nothing pending: it comes back
  startBreakMonitor(&breakRequested);
  support::pressBreakKey();
  const Ended ended = runToTheEnd([&] {
    console->printText("Processing");
    checkBreak(breakRequested);
    console->printText(" more");
  });
  EXPECT_EQ(ended.reason, EndReason::userBreak);
  EXPECT_EQ(ended.exitStatus, 0);
  EXPECT_EQ(terminal.output(), "Processing*Break*");
  EXPECT_FALSE(breakRequested.load());  // taken
}

TEST_F(EndingTest, TheKeyWaitComesOnlyWhenBothStreamsAreTheConsole) {
  const std::string report = reportLine(errors::diskFull, site);
  struct Case {
    bool outputRedirected;
    bool inputRedirected;
    std::string screen;
    std::string output;
  };
  const Case cases[] = {
      {false, false, "\n" + report + "\n\nHit any key to return to system", ""},
      {true, false, "", "\r\n" + report + "\r\n"},
      {false, true, "\n" + report, ""},
      {true, true, "", "\r\n" + report + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "output redirected " << c.outputRedirected
                                    << ", input redirected " << c.inputRedirected);
    startConsole(c.outputRedirected, c.inputRedirected);
    // A key typed before the wait is dropped; the wait takes the next one.
    terminal.typeBytes("t");
    const std::size_t readsBefore = terminal.readMoments().size();
    const Ended ended = runToTheEnd([] { raiseRunTimeError(errors::diskFull, site); });
    EXPECT_EQ(ended.exitStatus, 255);
    EXPECT_EQ(terminal.screenText(), c.screen);
    EXPECT_EQ(terminal.output(), c.output);
    const bool waited = !c.outputRedirected && !c.inputRedirected;
    EXPECT_EQ(terminal.readMoments().size() - readsBefore, waited ? 1u : 0u);
    EXPECT_EQ(terminal.keysLeft(), waited ? 0u : 1u);
    EXPECT_FALSE(terminal.inProgramMode());
  }
}

// SIGTERM or SIGHUP: the run ends as after a break, but nothing waits for a
// key, and the words that would promise the wait are not shown.
TEST_F(EndingTest, ARequestToStopIsNeverAnsweredByAKeyWait) {
  startConsole(false, false);
  terminal.askToStop();
  const std::size_t readsBefore = terminal.readMoments().size();
  const Ended ended = runToTheEnd([&] {
    console->printText("Processing");
    breakProgram();
  });
  EXPECT_EQ(ended.exitStatus, 0);
  EXPECT_EQ(terminal.screenText(), "Processing*Break*");
  EXPECT_EQ(terminal.readMoments().size(), readsBefore);
  // The line end after "*Break*" stays: the shell starts on the next row.
  EXPECT_EQ(terminal.cursorRow(), 2);
  EXPECT_EQ(terminal.cursorColumn(), 1);
  EXPECT_FALSE(terminal.inProgramMode());
}

TEST_F(EndingTest, RedirectedInputThatEndsInsideALineIsAnError) {
  const std::string report = reportLine(errors::inputPastEndOfFile, site);
  for (const char* input : {"", "radio.b90\n"}) {
    startConsole(true, true);
    terminal.typeBytes(input);
    const Ended ended = runToTheEnd([&] { console->promptForLine("Name", site); });
    EXPECT_EQ(ended.exitStatus, 255) << "input [" << input << "]";
    EXPECT_EQ(terminal.output(), "Name? \r\n" + report + "\r\n") << "input [" << input << "]";
  }
  // On the screen the line is shown to its end before the report, which is
  // wider than the screen's 80 columns.
  ASSERT_GT(report.size(), 80u);
  startConsole(false, true);
  terminal.typeBytes("radio.b90");
  const Ended ended = runToTheEnd([&] { console->promptForLine("Name", site); });
  EXPECT_EQ(ended.exitStatus, 255);
  EXPECT_EQ(terminal.screenText(),
            "Name? radio.b90\n" + report.substr(0, 80) + "\n" + report.substr(80));
}

// The break arrives just as the input ends (Ctrl+C ends the program feeding
// the pipe too), seen by the input only once it has met the end: the
// terminal here does not look at the flag. The break came first.
TEST_F(EndingTest, ABreakThatComesWithTheEndOfTheInputIsABreak) {
  for (const bool outputRedirected : {true, false}) {
    startConsole(outputRedirected, true);
    terminal.setBreakFlag(nullptr);
    terminal.typeBytes("abc");
    breakRequested = true;
    const Ended ended = runToTheEnd([&] { console->promptForLine("Name", site); });
    EXPECT_EQ(ended.reason, EndReason::userBreak) << "output redirected " << outputRedirected;
    EXPECT_EQ(ended.exitStatus, 0);
    if (outputRedirected) {
      EXPECT_EQ(terminal.output(), "Name? *Break*");
    } else {
      EXPECT_EQ(terminal.screenText(), "Name? abc*Break*");
    }
  }
}

TEST_F(EndingTest, ABreakInTheEditorEndsRightAfterTheTypedCharacters) {
  // The cursor stands inside the line when the break comes: the rest of the
  // line is shown first. Then the key wait, on the console.
  const std::string expected = "Name? abc*Break*\nHit any key to return to system";
  startConsole(false, false);
  startBreakMonitor(&breakRequested);
  terminal.setOnInterrupt([] { support::pressBreakKey(); });
  terminal.typeBytes("abc");
  terminal.pressKey(KeyCode::left);
  terminal.pressKey(KeyCode::left);
  terminal.queueInterrupt();
  Ended ended = runToTheEnd([&] { console->promptForLine("Name", site); });
  EXPECT_EQ(ended.reason, EndReason::userBreak);
  EXPECT_EQ(ended.exitStatus, 0);
  EXPECT_EQ(terminal.screenText(), expected);
  // Ctrl+C typed as a byte, from a keyboard and from a redirected input.
  startConsole(false, false);
  terminal.typeBytes("abc");
  terminal.pressKey(KeyCode::left);
  terminal.typeBytes("\x03");
  ended = runToTheEnd([&] { console->promptForLine("Name", site); });
  EXPECT_EQ(ended.exitStatus, 0);
  EXPECT_EQ(terminal.screenText(), expected);
  startConsole(true, true);
  terminal.typeBytes("abc\x03more\r");
  ended = runToTheEnd([&] { console->promptForLine("Name", site); });
  EXPECT_EQ(ended.reason, EndReason::userBreak);
  EXPECT_EQ(terminal.output(), "Name? *Break*");
  // A break pending while a redirected input is read is a break too.
  startConsole(true, true);
  startBreakMonitor(&breakRequested);
  terminal.setOnInterrupt([] { support::pressBreakKey(); });
  terminal.typeBytes("abc");
  terminal.queueInterrupt();
  ended = runToTheEnd([&] { console->promptForLine("Name", site); });
  EXPECT_EQ(ended.reason, EndReason::userBreak);
  EXPECT_EQ(terminal.output(), "Name? *Break*");
}

TEST_F(EndingTest, TheEndClosesTheDataFileAndReportsAFailingClose) {
  support::FakeFileSystem disk;
  disk.addFile("C:\\RADIO.B90", "r");
  startConsole(true, true);
  Ended ended = runToTheEnd([&] {
    openByteFile(dataFile, fileExists("radio.b90", disk), disk);
    writeEntryAt(dataFile, 1, {'w', 'x'}, {'r', 0});
    breakProgram();
  });
  EXPECT_EQ(ended.exitStatus, 0);
  EXPECT_EQ(dataFile.handle, nullptr);
  EXPECT_EQ(disk.openHandles(), 0);
  EXPECT_EQ(disk.contents("C:\\RADIO.B90"), "wx");
  EXPECT_EQ(terminal.output(), "*Break*");

  // A failing close is reported once, and the end goes on without it.
  support::FaultyFileSystem faulty(disk);
  faulty.failCall(support::FileCall::close, 1, FileFault::accessDenied);
  startConsole(true, true);
  ended = runToTheEnd([&] {
    openByteFile(dataFile, fileExists("radio.b90", faulty), faulty);
    breakProgram();
  });
  EXPECT_EQ(ended.exitStatus, 255);
  EXPECT_EQ(dataFile.handle, nullptr);
  EXPECT_TRUE(support::equalsWithAddresses(
      "*Break*" + support::reportText("Path/File access error"), terminal.output()))
      << terminal.output();
  // On the console the key wait follows the report, as for any report.
  startConsole(false, false);
  faulty.failCall(support::FileCall::close, 2, FileFault::ioError);
  runToTheEnd([&] { openByteFile(dataFile, fileExists("radio.b90", faulty), faulty); });
  const std::string report = support::reportText("Device I/O error");
  EXPECT_TRUE(support::equalsWithAddresses(
      "\n" + report.substr(2, report.size() - 4) + "\n\nHit any key to return to system",
      terminal.screenText()))
      << terminal.screenText();
}

#if defined(__SANITIZE_ADDRESS__)
#define TALLIROS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLIROS_ASAN 1
#endif
#endif

// Memory running out anywhere in the dialogue: the reserve is given back so
// that the report can be made, and the run ends with it.
TEST_F(EndingTest, RunningOutOfMemoryIsReportedOnceTheReserveIsGivenBack) {
#ifdef TALLIROS_ASAN
  GTEST_SKIP() << "the address sanitizer ends a failed allocation itself";
#endif
  ASSERT_TRUE(reserve.held());
  startConsole(true, true);
  const Ended ended = runToTheEnd([] {
    volatile std::size_t tooMuch = std::numeric_limits<std::size_t>::max() / 2;
    void* memory = ::operator new(tooMuch);
    ::operator delete(memory);
  });
  EXPECT_FALSE(reserve.held());
  EXPECT_EQ(ended.reason, EndReason::report);
  EXPECT_EQ(ended.exitStatus, 255);
  EXPECT_TRUE(support::equalsWithAddresses(support::reportText("Out of memory"), terminal.output()))
      << terminal.output();
}

}  // namespace
}  // namespace talliros
