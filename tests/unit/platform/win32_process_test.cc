// The process services on Windows: the console control handler, called as
// the system calls it, from a thread of its own; the standard streams, whose
// waits a break must end; the exit status.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "names/resolve.h"
#include "platform/break_monitor_stop.h"
#include "platform/process.h"
#include "platform/win32/file_system.h"
#include "platform/win32/process.h"
#include "platform/win32/terminal.h"
#include "support/win32_fixture.h"

namespace talliros {
namespace {

// Runs the control handler on a thread of its own and tells when it returned.
class ControlEvent {
 public:
  explicit ControlEvent(DWORD type)
      : thread_([this, type] {
          result_ = win32::onConsoleControl(type);
          returned_.store(true);
        }) {}
  ~ControlEvent() {
    if (thread_.joinable()) thread_.join();
  }
  ControlEvent(const ControlEvent&) = delete;
  ControlEvent& operator=(const ControlEvent&) = delete;

  bool returned() const { return returned_.load(); }
  BOOL join() {
    thread_.join();
    return result_;
  }

 private:
  std::atomic<bool> returned_{false};
  BOOL result_ = FALSE;
  std::thread thread_;
};

// Standard input and output put on pipes for one terminal's life.
class RedirectedStreams {
 public:
  RedirectedStreams()
      : savedInput_(GetStdHandle(STD_INPUT_HANDLE)), savedOutput_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    CreatePipe(&inputRead_, &inputWrite_, nullptr, 0);
    CreatePipe(&outputRead_, &outputWrite_, nullptr, 0);
    SetStdHandle(STD_INPUT_HANDLE, inputRead_);
    SetStdHandle(STD_OUTPUT_HANDLE, outputWrite_);
  }
  ~RedirectedStreams() {
    SetStdHandle(STD_INPUT_HANDLE, savedInput_);
    SetStdHandle(STD_OUTPUT_HANDLE, savedOutput_);
    closeInput();
    for (const HANDLE handle : {inputRead_, outputRead_, outputWrite_}) CloseHandle(handle);
  }
  RedirectedStreams(const RedirectedStreams&) = delete;
  RedirectedStreams& operator=(const RedirectedStreams&) = delete;

  void type(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(inputWrite_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  void closeInput() {
    if (inputWrite_ != nullptr) CloseHandle(inputWrite_);
    inputWrite_ = nullptr;
  }
  std::string output(std::size_t count) {
    std::string bytes(count, '\0');
    DWORD got = 0;
    DWORD total = 0;
    while (total < count &&
           ReadFile(outputRead_, bytes.data() + total, count - total, &got, nullptr)) {
      total += got;
    }
    bytes.resize(total);
    return bytes;
  }

 private:
  HANDLE savedInput_;
  HANDLE savedOutput_;
  HANDLE inputRead_ = nullptr;
  HANDLE inputWrite_ = nullptr;
  HANDLE outputRead_ = nullptr;
  HANDLE outputWrite_ = nullptr;
};

class Win32BreakTest : public ::testing::Test {
 protected:
  Win32BreakTest() { startBreakMonitor(&breakFlag); }
  ~Win32BreakTest() override { stopBreakMonitor(); }

  std::atomic<bool> breakFlag{false};
};

TEST_F(Win32BreakTest, CtrlCAndCtrlBreakOnlySetTheBreakAndAreSwallowed) {
  for (const DWORD type : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    breakFlag.store(false);
    ResetEvent(win32::breakEvent());
    ControlEvent event(type);
    EXPECT_EQ(event.join(), TRUE) << type;  // the system's own handling never acts
    EXPECT_TRUE(breakFlag.load()) << type;
    EXPECT_EQ(WaitForSingleObject(win32::breakEvent(), 0), WAIT_OBJECT_0) << type;
  }
  EXPECT_FALSE(win32::consoleClosing());
}

TEST_F(Win32BreakTest, RedirectedStreamsCarryTheirBytesAsTheyAre) {
  RedirectedStreams streams;
  Win32Terminal terminal;
  EXPECT_TRUE(terminal.inputRedirected());
  EXPECT_TRUE(terminal.outputRedirected());

  const std::string typed("radio\r\n\x1a\0\xff\x03", 11);
  streams.type(typed);
  streams.closeInput();
  std::string read;
  for (;;) {
    const ByteRead got = terminal.readInputByte();
    if (got.status != InputStatus::arrived) {
      EXPECT_EQ(got.status, InputStatus::ended);
      break;
    }
    read += static_cast<char>(got.value);
  }
  EXPECT_EQ(read, typed);
  EXPECT_EQ(terminal.readInputByte().status, InputStatus::ended);

  terminal.writeOutput(std::string("x\r\n\n\xff\a", 6));
  terminal.flush();
  EXPECT_EQ(streams.output(6), std::string("x\r\n\n\xff\a", 6));
}

TEST_F(Win32BreakTest, ABreakEndsTheWaitForARedirectedByteAndLosesNone) {
  RedirectedStreams streams;
  Win32Terminal terminal;
  {
    // The break may come before the wait or during it; it ends the wait either way.
    std::thread breaker([] {
      Sleep(100);
      win32::onConsoleControl(CTRL_BREAK_EVENT);
    });
    EXPECT_EQ(terminal.readInputByte().status, InputStatus::interrupted);
    breaker.join();
  }
  breakFlag.store(false);
  streams.type("q");
  const ByteRead got = terminal.readInputByte();
  EXPECT_EQ(got.status, InputStatus::arrived);
  EXPECT_EQ(got.value, 'q');
  streams.closeInput();
  EXPECT_EQ(terminal.readInputByte().status, InputStatus::ended);
}

TEST(Win32Process, MissingStandardHandlesBecomeTheNullDevice) {
  const HANDLE savedInput = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE savedError = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  SetStdHandle(STD_ERROR_HANDLE, INVALID_HANDLE_VALUE);
  keepStandardStreamsOpen();
  for (const DWORD stream : {STD_INPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(stream);
    EXPECT_NE(handle, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(handle), static_cast<DWORD>(FILE_TYPE_CHAR));
    CloseHandle(handle);
  }
  SetStdHandle(STD_INPUT_HANDLE, savedInput);
  SetStdHandle(STD_ERROR_HANDLE, savedError);
}

TEST(Win32Process, StandardOutputGetsTheBytesAsTheyAre) {
  RedirectedStreams streams;
  const std::string words("\r\nOut of memory\x82\n", 17);
  writeStandardOutput(words);
  EXPECT_EQ(streams.output(words.size()), words);
}

TEST(Win32Process, TheExitStatusIsTheProcesssExitCode) {
  for (const int status : {0, 255}) {
    EXPECT_EXIT(exitProcess(status), ::testing::ExitedWithCode(status), "");
  }
}

// A close leaves the console closing for the rest of the process; nothing
// that runs after it here reads keys.
TEST_F(Win32BreakTest, AClosingConsoleIsHeldUntilTheFileIsClosedBetweenEntries) {
  support::Win32ScratchDirectory scratch;
  constexpr int entries = 8;
  scratch.write(L"RADIO.B90", std::string(2 * entries, '\0'));
  Win32FileSystem disk;
  FullPath path = support::fullPathOfDirectory(scratch.path());
  path.text += "RADIO.B90";
  path.fileName = "RADIO.B90";
  const ResolvedEntry entry = resolveEntry(path, disk);
  OpenResult opened = disk.openFile(entry.systemPath, FileAccess::readWrite);
  ASSERT_EQ(opened.fault, FileFault::none);

  // The main flow as the pass runs it: the break is looked at before each
  // entry, and each entry is one write. The close comes as entry 3 is written.
  std::unique_ptr<ControlEvent> close;
  for (int i = 0; i < entries; ++i) {
    if (breakFlag.exchange(false)) break;
    if (i == 3) {
      close = std::make_unique<ControlEvent>(CTRL_CLOSE_EVENT);
      const ULONGLONG start = GetTickCount64();
      while (!breakFlag.load() && GetTickCount64() - start < 2000) Sleep(1);
      ASSERT_TRUE(breakFlag.load());
    }
    const std::uint8_t entry[] = {static_cast<std::uint8_t>(0x10 + i),
                                  static_cast<std::uint8_t>(0x80 + i)};
    opened.file->writeAt(2 * i, entry);
  }
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(win32::consoleClosing());
  EXPECT_FALSE(close->returned());  // the system is held while the file is open
  EXPECT_EQ(opened.file->close(), FileFault::none);
  win32::mainFlowEnded();
  EXPECT_EQ(close->join(), TRUE);

  std::string expected;
  for (int i = 0; i < entries; ++i) {
    expected += i <= 3 ? static_cast<char>(0x10 + i) : '\0';
    expected += i <= 3 ? static_cast<char>(0x80 + i) : '\0';
  }
  EXPECT_EQ(scratch.read(L"RADIO.B90"), expected);
}

}  // namespace
}  // namespace talliros
