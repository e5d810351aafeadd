// Every way the program ends. The ending leaves the process, so each case
// runs in a death test; the fake terminal copies standard output (and, at
// the end, the screen) to stderr, where the test sees it.

#include "termination/ending.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>
#include <string>

#include "console/console.h"
#include "support/break_key.h"
#include "support/fake_terminal.h"
#include "support/report_text.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

const CallSite site{"/tree/src/app/flow.cc", 57};

std::string screen(const std::string& text) { return "<screen>\n" + text + "\n</screen>\n"; }

class EndingTest : public ::testing::Test {
 protected:
  // Inside the death test's child: the console on the fake terminal, its
  // standard output copied to stderr, and the screen too when asked.
  void startConsole(bool outputRedirected, bool inputRedirected, bool showScreen) {
    terminal.setOutputRedirected(outputRedirected);
    terminal.setInputRedirected(inputRedirected);
    terminal.setCopyOutputToStderr(true);
    terminal.setDumpScreenOnRestore(showScreen);
    initConsole(terminal);
  }

  FakeTerminal terminal;
};

TEST_F(EndingTest, ARunTimeErrorIsReportedOnItsOwnLineAndEndsWith255) {
  EXPECT_EXIT(
      {
        startConsole(true, true, false);
        printText("Processing");
        raiseRunTimeError(errors::pathFileAccessError, site);
      },
      ExitedWithCode(255),
      Eq("Processing\r\n" + reportLine(errors::pathFileAccessError, site) + "\r\n"));
}

TEST_F(EndingTest, TheNormalEndSaysNothingAndEndsWith0) {
  EXPECT_EXIT(
      {
        startConsole(true, false, false);
        printLine("Process Complete");
        endProgram();
      },
      ExitedWithCode(0), Eq(std::string("Process Complete\r\n")));
  // No key wait on the console either.
  EXPECT_EXIT(
      {
        startConsole(false, false, true);
        printLine("Process Complete");
        endProgram();
      },
      ExitedWithCode(0), Eq(screen("Process Complete")));
}

TEST_F(EndingTest, ABreakSaysBreakWhereTheOutputStandsAndEndsWith0) {
  EXPECT_EXIT(
      {
        startConsole(true, true, false);
        printText("Processing");
        breakProgram();
      },
      ExitedWithCode(0), Eq(std::string("Processing*Break*")));
}

TEST_F(EndingTest, ThePendingBreakIsTakenAtTheNextCheck) {
  checkBreak();  // nothing pending: it comes back
  EXPECT_EXIT(
      {
        startConsole(true, true, false);
        startUp();  // the keyboard monitor
        fakes::pressBreakKey();
        printText("Processing");
        checkBreak();
      },
      ExitedWithCode(0), Eq(std::string("Processing*Break*")));
}

TEST_F(EndingTest, TheKeyWaitComesOnlyWhenBothStreamsAreTheConsole) {
  const std::string report = reportLine(errors::diskFull, site);
  struct Case {
    bool outputRedirected;
    bool inputRedirected;
    std::string stderrText;
  };
  const Case cases[] = {
      {false, false, screen("\n" + report + "\n\nHit any key to return to system")},
      {true, false, "\r\n" + report + "\r\n" + screen("")},
      {false, true, screen("\n" + report)},
      {true, true, "\r\n" + report + "\r\n" + screen("")},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          startConsole(c.outputRedirected, c.inputRedirected, true);
          raiseRunTimeError(errors::diskFull, site);
        },
        ExitedWithCode(255), Eq(c.stderrText))
        << "output redirected " << c.outputRedirected << ", input redirected " << c.inputRedirected;
  }
}

TEST_F(EndingTest, RedirectedInputThatEndsInsideALineIsAnError) {
  const std::string report = reportLine(errors::inputPastEndOfFile, site);
  for (const char* input : {"", "radio.b90\n"}) {
    EXPECT_EXIT(
        {
          startConsole(true, true, false);
          terminal.typeBytes(input);
          promptForLine("Name", site);
        },
        ExitedWithCode(255), Eq("Name? \r\n" + report + "\r\n"))
        << "input [" << input << "]";
  }
  // On the screen the line is shown to its end before the report, which is
  // wider than the screen's 80 columns.
  ASSERT_GT(report.size(), 80u);
  EXPECT_EXIT(
      {
        startConsole(false, true, true);
        terminal.typeBytes("radio.b90");
        promptForLine("Name", site);
      },
      ExitedWithCode(255),
      Eq(screen("Name? radio.b90\n" + report.substr(0, 80) + "\n" + report.substr(80))));
}

TEST_F(EndingTest, ABreakInTheEditorEndsRightAfterTheTypedCharacters) {
  // The cursor stands inside the line when the break comes: the rest of the
  // line is shown first. Then the key wait, on the console.
  const std::string expected = screen("Name? abc*Break*\nHit any key to return to system");
  EXPECT_EXIT(
      {
        startConsole(false, false, true);
        startUp();
        terminal.setOnInterrupt([] { fakes::pressBreakKey(); });
        terminal.typeBytes("abc");
        terminal.pressKey(KeyCode::left);
        terminal.pressKey(KeyCode::left);
        terminal.queueInterrupt();
        promptForLine("Name", site);
      },
      ExitedWithCode(0), Eq(expected));
  // Ctrl+C typed as a byte, from a keyboard and from a redirected input.
  EXPECT_EXIT(
      {
        startConsole(false, false, true);
        terminal.typeBytes("abc");
        terminal.pressKey(KeyCode::left);
        terminal.typeBytes("\x03");
        promptForLine("Name", site);
      },
      ExitedWithCode(0), Eq(expected));
  EXPECT_EXIT(
      {
        startConsole(true, true, false);
        terminal.typeBytes("abc\x03more\r");
        promptForLine("Name", site);
      },
      ExitedWithCode(0), Eq(std::string("Name? *Break*")));
  // A break pending while a redirected input is read is a break too.
  EXPECT_EXIT(
      {
        startConsole(true, true, false);
        startUp();
        terminal.setOnInterrupt([] { fakes::pressBreakKey(); });
        terminal.typeBytes("abc");
        terminal.queueInterrupt();
        promptForLine("Name", site);
      },
      ExitedWithCode(0), Eq(std::string("Name? *Break*")));
}

TEST_F(EndingTest, TheEndClosesTheDataFileAndReportsAFailingClose) {
  EXPECT_EXIT(
      {
        startConsole(true, true, false);
        registerDataFileClose([] { printText("closed "); });
        endProgram();
      },
      ExitedWithCode(0), Eq(std::string("closed ")));
  // A failing close is reported once, and the end goes on without it.
  EXPECT_EXIT(
      {
        startConsole(true, true, false);
        registerDataFileClose([] { raiseRunTimeError(errors::pathFileAccessError, site); });
        breakProgram();
      },
      ExitedWithCode(255),
      Eq("*Break*\r\n" + reportLine(errors::pathFileAccessError, site) + "\r\n"));
}

#if defined(__SANITIZE_ADDRESS__)
#define TALLIROS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLIROS_ASAN 1
#endif
#endif

TEST_F(EndingTest, RunningOutOfMemoryIsARunTimeError) {
#ifdef TALLIROS_ASAN
  GTEST_SKIP() << "the address sanitizer ends a failed allocation itself";
#endif
  EXPECT_EXIT(
      {
        startConsole(true, true, false);
        startUp();
        volatile std::size_t tooMuch = std::numeric_limits<std::size_t>::max() / 2;
        void* memory = ::operator new(tooMuch);
        ::operator delete(memory);
      },
      ExitedWithCode(255), fakes::isReportText(fakes::reportText("Out of memory")));
}

}  // namespace
}  // namespace talliros
