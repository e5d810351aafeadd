// A second Windows program for the end-to-end tests: it puts key records
// into the console's input as the keyboard does, for the keys that a
// terminal cannot send (Alt and a character's number on the number pad).
//
//   key_helper RECORDS PROGRAM   runs PROGRAM in this console, with this
//                                program's standard handles; each time the
//                                file RECORDS appears, writes the records it
//                                lists into the console's input and removes
//                                it; ends when PROGRAM ends, with its exit
//                                status
//
// RECORDS holds one key record a line, its fields in hexadecimal:
//
//   d|u VIRTUAL-KEY SCAN-CODE CHARACTER CONTROL-KEY-STATE
//
// d for a key pressed, u for a key let go; CHARACTER is the UTF-16 unit the
// record carries (0 for none). The test writes the file under another name
// and renames it, so that it is always read whole. The exit status is
// PROGRAM's, or 1 with the system's error code printed on a failure here.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD pollMs = 10;

int failed(const char* what) {
  std::fprintf(stderr, "key_helper: %s failed: error %lu\n", what, GetLastError());
  return 1;
}

// Reads the whole file into `text`; false when it is not there (yet).
bool readWhole(const wchar_t* name, std::string& text) {
  HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  text.clear();
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return true;
}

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
      std::fprintf(stderr, "key_helper: not a key record: %s\n", line.c_str());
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

bool writeRecords(HANDLE input, const std::vector<INPUT_RECORD>& records) {
  std::size_t done = 0;
  while (done < records.size()) {
    DWORD written = 0;
    if (!WriteConsoleInputW(input, records.data() + done, static_cast<DWORD>(records.size() - done),
                            &written) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: key_helper RECORDS PROGRAM\n");
    return 1;
  }
  const wchar_t* recordsFile = argv[1];
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return failed("opening the console's input");

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = inheritable(STD_ERROR_HANDLE);
  std::wstring commandLine = std::wstring(L"\"") + argv[2] + L"\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return failed("starting the program");
  }
  CloseHandle(process.hThread);

  std::string text;
  std::vector<INPUT_RECORD> records;
  while (WaitForSingleObject(process.hProcess, pollMs) == WAIT_TIMEOUT) {
    if (!readWhole(recordsFile, text)) continue;
    if (!parseRecords(text, records)) return 1;
    if (!writeRecords(input, records)) return failed("WriteConsoleInputW");
    if (!DeleteFileW(recordsFile)) return failed("removing the records");
  }
  DWORD status = 1;
  if (!GetExitCodeProcess(process.hProcess, &status)) return failed("GetExitCodeProcess");
  return static_cast<int>(status);
}
