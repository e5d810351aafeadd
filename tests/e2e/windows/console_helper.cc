// A third Windows program for the end-to-end tests: it does to the console
// a program runs in what a user does and a terminal cannot send: it puts key
// records into the console's input as the keyboard makes them (Alt and a
// character's number on the number pad), and it resizes the console as a
// user dragging its window would (Wine's console in a terminal keeps the
// size it started with when only the terminal is resized).
//
//   console_helper REQUESTS PROGRAM   runs PROGRAM in this console, with this
//                                     program's standard handles, and ends
//                                     with its exit status (1, with the
//                                     system's error code printed, when
//                                     that fails here)
//
// Whenever the file REQUESTS appears, it is carried out and deleted, and
// REQUESTS.done is written, holding "done" or what failed. REQUESTS holds
// either
//
//   size WIDTH HEIGHT                  the console's buffer and window take
//                                      that size
//
// or "keys" on its first line and then one key record a line, its fields in
// hexadecimal:
//
//   d|u VIRTUAL-KEY SCAN-CODE CHARACTER CONTROL-KEY-STATE
//
// d for a key pressed, u for a key let go; CHARACTER is the UTF-16 unit the
// record carries (0 for none). A test writes REQUESTS under another name and
// renames it, so that it is always read whole, and waits for REQUESTS.done.
//
// Once PROGRAM has ended, the key records it left in the console's input,
// where the next program run in the console would read them, are written to
// REQUESTS.left: those of keys pressed, one a line, VIRTUAL-KEY CHARACTER
// in hexadecimal.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD pollMs = 10;

std::string systemError(const char* what) {
  return std::string(what) + " failed: error " + std::to_string(GetLastError());
}

// Reads the whole file into `text`; false when it is not there (yet).
bool readWhole(const std::wstring& name, std::string& text) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  text.clear();
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return true;
}

// The buffer first grown to hold both sizes, then the window at the new
// size, then the buffer cut to it: the window never passes through another
// size, which the program would follow too.
std::string resize(SHORT width, SHORT height) {
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return systemError("opening CONOUT$");
  std::string result = "done";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  if (!GetConsoleScreenBufferInfo(screen, &info) ||
      !SetConsoleScreenBufferSize(
          screen, {std::max(info.dwSize.X, width), std::max(info.dwSize.Y, height)}) ||
      !SetConsoleWindowInfo(screen, TRUE, &window) ||
      !SetConsoleScreenBufferSize(screen, {width, height})) {
    result = systemError("resizing the console");
  }
  CloseHandle(screen);
  return result;
}

// The records of a "keys" request, after its first line.
bool parseRecords(const std::string& text, std::vector<INPUT_RECORD>& records) {
  records.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \r") == std::string::npos) continue;
    char direction = 0;
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
    unsigned character = 0;
    unsigned long state = 0;
    if (std::sscanf(line.c_str(), " %c %x %x %x %lx", &direction, &virtualKey, &scanCode,
                    &character, &state) != 5 ||
        (direction != 'd' && direction != 'u')) {
      return false;
    }
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = direction == 'd' ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = static_cast<WORD>(virtualKey);
    key.wVirtualScanCode = static_cast<WORD>(scanCode);
    key.uChar.UnicodeChar = static_cast<WCHAR>(character);
    key.dwControlKeyState = static_cast<DWORD>(state);
    records.push_back(record);
  }
  return true;
}

std::string writeRecords(HANDLE input, const std::string& text) {
  std::vector<INPUT_RECORD> records;
  if (!parseRecords(text, records)) return "not a list of key records";
  std::size_t done = 0;
  while (done < records.size()) {
    DWORD written = 0;
    if (!WriteConsoleInputW(input, records.data() + done, static_cast<DWORD>(records.size() - done),
                            &written) ||
        written == 0) {
      return systemError("WriteConsoleInputW");
    }
    done += written;
  }
  return "done";
}

std::string carryOut(HANDLE input, const std::string& request) {
  const std::size_t lineEnd = std::min(request.find('\n'), request.size());
  const std::string first = request.substr(0, lineEnd);
  int width = 0;
  int height = 0;
  if (std::sscanf(first.c_str(), "size %d %d", &width, &height) == 2) {
    return resize(static_cast<SHORT>(width), static_cast<SHORT>(height));
  }
  if (first.rfind("keys", 0) == 0) return writeRecords(input, request.substr(lineEnd));
  return "no such request: " + first;
}

// Written aside and renamed, so that the test never reads half of it.
void writeWhole(const std::wstring& name, const std::string& text) {
  const std::wstring aside = name + L".new";
  FILE* file = _wfopen(aside.c_str(), L"w");
  if (file == nullptr) return;
  std::fputs(text.c_str(), file);
  std::fclose(file);
  MoveFileExW(aside.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void answer(const std::wstring& requests, const std::string& what) {
  writeWhole(requests + L".done", what);
}

// The presses among the records waiting in the console's input, left there.
std::string keysLeft(HANDLE input) {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) return "";
  std::vector<INPUT_RECORD> records(waiting);
  DWORD got = 0;
  if (!PeekConsoleInputW(input, records.data(), waiting, &got)) return "";
  std::string lines;
  char line[32];
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    std::snprintf(line, sizeof line, "%x %x\n", record.Event.KeyEvent.wVirtualKeyCode,
                  static_cast<unsigned>(record.Event.KeyEvent.uChar.UnicodeChar));
    lines += line;
  }
  return lines;
}

HANDLE inheritable(DWORD which) {
  HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own == nullptr || own == INVALID_HANDLE_VALUE) return nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

int failed(const std::string& what) {
  std::fprintf(stderr, "console_helper: %s\n", what.c_str());
  return 1;
}

}  // namespace

// Built with -municode: the arguments are the wide command line's words.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return failed("usage: console_helper REQUESTS PROGRAM");
  const std::wstring requests = argv[1];
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return failed(systemError("opening CONIN$"));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = inheritable(STD_ERROR_HANDLE);
  std::wstring commandLine = std::wstring(L"\"") + argv[2] + L"\"";
  PROCESS_INFORMATION program{};
  if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &program)) {
    return failed(systemError("starting the program"));
  }
  CloseHandle(program.hThread);

  std::string request;
  while (WaitForSingleObject(program.hProcess, pollMs) == WAIT_TIMEOUT) {
    if (!readWhole(requests, request)) continue;
    DeleteFileW(requests.c_str());
    answer(requests, carryOut(input, request));
  }
  writeWhole(requests + L".left", keysLeft(input));
  DWORD status = 1;
  if (!GetExitCodeProcess(program.hProcess, &status)) {
    return failed(systemError("GetExitCodeProcess"));
  }
  return static_cast<int>(status);
}
