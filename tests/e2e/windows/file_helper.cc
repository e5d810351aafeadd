// A second Windows program for the end-to-end tests: it does to a file what
// another program or the user would do on the PC, through the Win32 API.
//
//   file_helper hold FILE [read]   opens FILE for reading and writing with no
//                                  sharing (with "read": letting others read
//                                  it), prints "held", and keeps it open
//                                  until its standard input ends
//   file_helper attributes FILE A  adds the attributes A (letters R, H, S)
//                                  and prints those the file has afterwards
//   file_helper short FILE         prints the short name that the directory
//                                  keeps for FILE (empty when it keeps none)
//
// Names come in as the system's wide command line and are printed in UTF-8.
// The exit status is 0 on success and 1, with the system's error code
// printed, otherwise.
#include <windows.h>

#include <cstddef>
#include <cwchar>
#include <string>

namespace {

std::string narrow(const wchar_t* text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(length > 1 ? static_cast<std::size_t>(length - 1) : 0, '\0');
  if (length > 1) {
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
  }
  return result;
}

void say(const std::string& line) {
  std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

int failed(const char* what) {
  say(std::string(what) + " failed: error " + std::to_string(GetLastError()));
  return 1;
}

int hold(const wchar_t* name, DWORD sharing) {
  HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed("open");
  say("held");
  // The test ends the hold by closing this program's standard input; a test
  // that dies closes it too, so the file is never held for good.
  char byte = 0;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got == 1) {
  }
  CloseHandle(file);
  return 0;
}

struct AttributeLetter {
  wchar_t letter;
  DWORD bit;
};

constexpr AttributeLetter kLetters[] = {
    {L'R', FILE_ATTRIBUTE_READONLY},
    {L'H', FILE_ATTRIBUTE_HIDDEN},
    {L'S', FILE_ATTRIBUTE_SYSTEM},
};

int attributes(const wchar_t* name, const wchar_t* wanted) {
  DWORD current = GetFileAttributesW(name);
  if (current == INVALID_FILE_ATTRIBUTES) return failed("GetFileAttributesW");
  for (const AttributeLetter& entry : kLetters) {
    if (std::wcschr(wanted, entry.letter)) current |= entry.bit;
  }
  if (!SetFileAttributesW(name, current)) return failed("SetFileAttributesW");
  // Read back what the system kept: a file system without room for the
  // attributes may drop some silently.
  DWORD kept = GetFileAttributesW(name);
  if (kept == INVALID_FILE_ATTRIBUTES) return failed("GetFileAttributesW");
  std::string letters;
  for (const AttributeLetter& entry : kLetters) {
    if (kept & entry.bit) letters += static_cast<char>(entry.letter);
  }
  say(letters);
  return 0;
}

int shortName(const wchar_t* name) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(name, &found);
  if (search == INVALID_HANDLE_VALUE) return failed("FindFirstFileW");
  FindClose(search);
  say(narrow(found.cAlternateFileName));
  return 0;
}

}  // namespace

// Built with -municode: the arguments are the wide command line's words.
int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"hold") == 0) return hold(argv[2], 0);
  if (argc == 4 && std::wcscmp(argv[1], L"hold") == 0 && std::wcscmp(argv[3], L"read") == 0) {
    return hold(argv[2], FILE_SHARE_READ);
  }
  if (argc == 4 && std::wcscmp(argv[1], L"attributes") == 0) return attributes(argv[2], argv[3]);
  if (argc == 3 && std::wcscmp(argv[1], L"short") == 0) return shortName(argv[2]);
  say("usage: file_helper hold FILE | attributes FILE RHS | short FILE");
  return 2;
}
