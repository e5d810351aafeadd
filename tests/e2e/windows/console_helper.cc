// A second Windows program for the end-to-end tests: it resizes the console
// a program runs in, as a user dragging the console's window would. Wine's
// console in a terminal keeps the size it started with when only the
// terminal is resized; from inside the console it can be resized.
//
//   console_helper REQUESTS PROGRAM   runs PROGRAM in this console and ends
//                                     with its exit status. While it runs,
//                                     whenever the file REQUESTS holds
//                                     "WIDTH HEIGHT", the console's buffer
//                                     and window take that size; REQUESTS
//                                     is deleted and REQUESTS.done written,
//                                     holding "resized" or what failed.
//
// A test writes REQUESTS whole (written aside, then renamed) and waits for
// REQUESTS.done.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr DWORD lookMs = 20;

// The buffer first grown to hold both sizes, then the window at the new
// size, then the buffer cut to it: the window never passes through another
// size, which the program would follow too.
std::string resize(SHORT width, SHORT height) {
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    return "CONOUT$ failed: error " + std::to_string(GetLastError());
  }
  std::string result = "resized";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  if (!GetConsoleScreenBufferInfo(screen, &info) ||
      !SetConsoleScreenBufferSize(
          screen, {std::max(info.dwSize.X, width), std::max(info.dwSize.Y, height)}) ||
      !SetConsoleWindowInfo(screen, TRUE, &window) ||
      !SetConsoleScreenBufferSize(screen, {width, height})) {
    result = "resize failed: error " + std::to_string(GetLastError());
  }
  CloseHandle(screen);
  return result;
}

// The size a request asks for, when the file holds one.
bool takeRequest(const std::wstring& requests, int& width, int& height) {
  FILE* file = _wfopen(requests.c_str(), L"r");
  if (file == nullptr) return false;
  const bool read = std::fscanf(file, "%d %d", &width, &height) == 2;
  std::fclose(file);
  return read && _wremove(requests.c_str()) == 0;
}

// Written aside and renamed, so that the test never reads half of it.
void answer(const std::wstring& requests, const std::string& what) {
  const std::wstring aside = requests + L".answer";
  FILE* file = _wfopen(aside.c_str(), L"w");
  if (file == nullptr) return;
  std::fputs(what.c_str(), file);
  std::fclose(file);
  MoveFileExW(aside.c_str(), (requests + L".done").c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

// Built with -municode: the arguments are the wide command line's words.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: console_helper REQUESTS PROGRAM\n", stdout);
    return 2;
  }
  const std::wstring requests = argv[1];
  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION program{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &program)) {
    std::printf("CreateProcessW failed: error %lu\n", GetLastError());
    return 2;
  }
  CloseHandle(program.hThread);
  while (WaitForSingleObject(program.hProcess, lookMs) == WAIT_TIMEOUT) {
    int width = 0;
    int height = 0;
    if (takeRequest(requests, width, height)) {
      answer(requests, resize(static_cast<SHORT>(width), static_cast<SHORT>(height)));
    }
  }
  DWORD status = 0;
  GetExitCodeProcess(program.hProcess, &status);
  CloseHandle(program.hProcess);
  return static_cast<int>(status);
}
