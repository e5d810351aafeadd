// A break from the console control handler in the middle of the conversion
// pass, on a real Windows disk: the handler runs on a thread of its own, as
// the system runs it, right after an entry was written; the pass ends at its
// next step and leaves only whole entries behind.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "console/console.h"
#include "conversion/conversion_pass.h"
#include "conversion/model_layout.h"
#include "datafile/byte_file.h"
#include "platform/break_monitor_stop.h"
#include "platform/process.h"
#include "platform/win32/file_system.h"
#include "platform/win32/process.h"
#include "support/data_files.h"
#include "support/fake_terminal.h"
#include "support/forwarding_file_system.h"
#include "termination/ending.h"

namespace talliros {
namespace {

// An open file that tells after each write.
class WatchedFile final : public support::ForwardingOpenFile {
 public:
  WatchedFile(std::unique_ptr<OpenFile> inner, std::function<void()> afterWrite)
      : ForwardingOpenFile(std::move(inner)), afterWrite_(std::move(afterWrite)) {}
  TransferResult writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
    const TransferResult written = ForwardingOpenFile::writeAt(offset, bytes);
    afterWrite_();
    return written;
  }

 private:
  std::function<void()> afterWrite_;
};

// The Windows disk, with the control event raised right after the n-th
// write: from a thread of its own, before the pass takes its next step.
class BreakingDisk final : public support::ForwardingFileSystem {
 public:
  BreakingDisk(Win32FileSystem& disk, int afterWrite, DWORD controlType)
      : ForwardingFileSystem(disk), afterWrite_(afterWrite), controlType_(controlType) {}
  ~BreakingDisk() override {
    if (handler_.joinable()) handler_.join();
  }
  BreakingDisk(const BreakingDisk&) = delete;
  BreakingDisk& operator=(const BreakingDisk&) = delete;

  OpenResult openFile(const std::string& path, FileAccess access) override {
    OpenResult opened = ForwardingFileSystem::openFile(path, access);
    if (opened.file) {
      opened.file = std::make_unique<WatchedFile>(std::move(opened.file), [this] {
        if (++writes_ == afterWrite_) raiseControlEvent();
      });
    }
    return opened;
  }

 private:
  void raiseControlEvent() {
    handler_ = std::thread([type = controlType_] { win32::onConsoleControl(type); });
    if (controlType_ != CTRL_CLOSE_EVENT) {
      handler_.join();
      return;
    }
    // A close holds its thread until the program has ended, so it is joined
    // only when the disk goes, after the run's end let it go; the break it
    // sets comes first. Never detached: MinGW's thread library hands the
    // record of a thread that ended before its detach to the next thread
    // made while the ended one still runs its exit, and under load that next
    // thread then never starts.
    const ULONGLONG start = GetTickCount64();
    while (!win32::breakPending() && GetTickCount64() - start < 5000) Sleep(1);
  }

  int afterWrite_;
  DWORD controlType_;
  int writes_ = 0;
  std::thread handler_;
};

// A file whose entries hold the channels 0 to 23, every one of them moved by
// the pass; the bytes around them are their offsets' low bytes.
std::string channelFile() {
  std::string bytes(600, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i & 0xFF);
  unsigned channel = 0;
  for (std::size_t offset : support::entryOffsets(tk931Layout)) {
    bytes[offset] = static_cast<char>(channel++);
    bytes[offset + 1] = static_cast<char>(0x98);
  }
  return bytes;
}

// A directory of a fixed name in the temporary folder, the current one while
// the test runs.
class PassDirectory {
 public:
  PassDirectory() {
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    path_ = std::wstring(temporary) + L"tlbrkpas";
    CreateDirectoryW(path_.c_str(), nullptr);
    GetCurrentDirectoryW(MAX_PATH + 1, previous_);
    SetCurrentDirectoryW(path_.c_str());
  }
  ~PassDirectory() {
    SetCurrentDirectoryW(previous_);
    DeleteFileW(file().c_str());
    RemoveDirectoryW(path_.c_str());
  }
  PassDirectory(const PassDirectory&) = delete;
  PassDirectory& operator=(const PassDirectory&) = delete;

  std::wstring file() const { return path_ + L"\\RADIO.B90"; }
  void write(const std::string& bytes) const {
    const HANDLE handle = CreateFileW(file().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
  }
  std::string read() const {
    const HANDLE handle = CreateFileW(file().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string bytes(4096, '\0');
    DWORD got = 0;
    ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(handle);
    bytes.resize(got);
    return bytes;
  }

 private:
  std::wstring path_;
  wchar_t previous_[MAX_PATH + 1] = {};
};

// The pass of a run whose both streams are redirected, with the break
// monitor watching, up to the end it throws; then the ending's close of the
// data file. What the pass printed.
std::string runBrokenPass(int afterWrite, DWORD controlType, std::optional<ProgramEnd>& end) {
  FakeTerminal terminal;
  terminal.setOutputRedirected(true);
  terminal.setInputRedirected(true);
  terminal.setHasScreen(false);
  BreakFlag breakRequested{false};
  startBreakMonitor(&breakRequested);
  Console console(terminal, terminal.screen(), breakRequested);
  ByteFile dataFile;
  Win32FileSystem windows;
  BreakingDisk disk(windows, afterWrite, controlType);
  try {
    runConversionPass(tk931Layout, fileExists("RADIO.B90", disk), console, disk, dataFile);
  } catch (ProgramEnd& raised) {
    end = std::move(raised);
  }
  EXPECT_FALSE(closeAtEnd(dataFile).has_value());
  stopBreakMonitor();
  // A close held in the handler is let go, as the program's own end does.
  win32::mainFlowEnded();
  return terminal.output();
}

TEST(Win32BreakDuringThePass, EveryControlEventLeavesOnlyWholeEntries) {
  PassDirectory directory;
  // After an entry in the middle, and after the last one.
  for (const DWORD controlType : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    for (const int afterWrite : {3, 24}) {
      SCOPED_TRACE(testing::Message() << "event " << controlType << " after write " << afterWrite);
      directory.write(channelFile());
      std::optional<ProgramEnd> end;
      EXPECT_EQ(runBrokenPass(afterWrite, controlType, end),
                "Processing data file for TK-931..\r\n");
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->reason(), EndReason::userBreak);
      EXPECT_EQ(end->exitStatus(), 0);
      EXPECT_EQ(directory.read(), support::converted(tk931Layout, channelFile(),
                                                     static_cast<std::size_t>(afterWrite)));
    }
  }
}

}  // namespace
}  // namespace talliros
