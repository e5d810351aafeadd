// The break monitor, the standard streams and the exit on Windows.

#include "platform/win32/process.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/break_monitor_stop.h"
#include "platform/cp437.h"
#include "platform/process.h"

namespace talliros {
namespace win32 {
namespace {

// The system ends the process 5 seconds after a close (20 after a shutdown);
// the handler gives up a little before that, and the process is ended by the
// system as it would be without the handler.
constexpr DWORD closeWaitMs = 4500;

std::atomic<bool>* theBreakFlag = nullptr;
std::atomic<bool> closing{false};
HANDLE theBreakEvent = nullptr;
HANDLE theEndedEvent = nullptr;

bool monitorInstalled = false;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
UINT previousErrorMode = 0;

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
  restoreConsoleFromFault();
  return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void requestBreak() {
  if (theBreakFlag != nullptr) theBreakFlag->store(true);
  if (theBreakEvent != nullptr) SetEvent(theBreakEvent);
}

BOOL WINAPI onConsoleControl(DWORD controlType) {
  switch (controlType) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: requestBreak(); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      closing.store(true);
      requestBreak();
      if (theEndedEvent != nullptr) WaitForSingleObject(theEndedEvent, closeWaitMs);
      return TRUE;
    default: return FALSE;
  }
}

HANDLE breakEvent() { return theBreakEvent; }

bool breakPending() { return theBreakFlag != nullptr && theBreakFlag->load(); }

bool consoleClosing() { return closing.load(); }

void mainFlowEnded() {
  if (theEndedEvent != nullptr) SetEvent(theEndedEvent);
}

}  // namespace win32

void startBreakMonitor(std::atomic<bool>* breakFlag) {
  win32::theBreakFlag = breakFlag;
  if (win32::monitorInstalled) return;
  if (win32::theBreakEvent == nullptr) {
    win32::theBreakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    win32::theEndedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  // A disk failure is the program's to report: no system dialog asks the user.
  win32::previousErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  win32::previousFilter = SetUnhandledExceptionFilter(win32::onUnhandledException);
  SetConsoleCtrlHandler(win32::onConsoleControl, TRUE);
  win32::monitorInstalled = true;
}

void stopBreakMonitor() {
  if (!win32::monitorInstalled) return;
  SetConsoleCtrlHandler(win32::onConsoleControl, FALSE);
  SetUnhandledExceptionFilter(win32::previousFilter);
  SetErrorMode(win32::previousErrorMode);
  win32::monitorInstalled = false;
}

void keepStandardStreamsOpen() {
  for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      SetLastError(NO_ERROR);
      if (GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR) continue;
    }
    const HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(stream, null);
  }
}

void writeStandardOutput(std::string_view bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode)) {
    // The console shows the characters of the code page; the line end and
    // the other control bytes keep their meaning.
    std::wstring text;
    for (const char byte : bytes) {
      const auto value = static_cast<unsigned char>(byte);
      text += value < 128 ? static_cast<wchar_t>(value) : static_cast<wchar_t>(cp437ToUtf16(value));
    }
    DWORD written = 0;
    WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

void exitProcess(int status) {
  win32::mainFlowEnded();
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace talliros
