/*
 * Gives a test a private directory to work in and leaves nothing of it current afterwards. The
 * constructor remembers the old current directory, creates a new one and enters it; the file
 * helpers then build their paths from the stored absolute path, so they still work if a test
 * changes directory. The destructor goes back before it deletes.
 */
#pragma once
// A scratch directory on a Windows disk for the tests of the Windows side:
// made fresh, made the current directory, and removed with everything in it
// (read-only files too) at the end.

#include <windows.h>

#include <optional>
#include <string>

namespace talliros::fakes {

// The current directory belongs to the whole process, so objects whose lives overlap must end in
// the reverse order of their making for each to restore the right one.
class Win32ScratchDirectory {
 public:
  Win32ScratchDirectory() {
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    previous_ = previous;
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    // Process number and tick count make a clash unlikely; if the name is taken, the next attempt
    // adds one more to the count.
    for (unsigned attempt = 0;; ++attempt) {
      path_ = std::wstring(temporary) + L"tl" + std::to_wstring(GetCurrentProcessId()) + L"_" +
              std::to_wstring(GetTickCount() + attempt);
      if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
    SetCurrentDirectoryW(path_.c_str());
  }
  ~Win32ScratchDirectory() {
    // Leaving comes first, since the process's current directory cannot be removed.
    SetCurrentDirectoryW(previous_.c_str());
    removeTree(path_);
  }
  Win32ScratchDirectory(const Win32ScratchDirectory&) = delete;
  Win32ScratchDirectory& operator=(const Win32ScratchDirectory&) = delete;

  const std::wstring& path() const { return path_; }
  // A plain join without the literal prefix, so Windows applies its usual name rules and accepts
  // "/" as well.
  std::wstring pathOf(const std::wstring& name) const { return path_ + L"\\" + name; }

  void write(const std::wstring& name, const std::string& bytes, DWORD attributes = 0) const {
    const HANDLE file = CreateFileW(pathOf(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (attributes != 0) SetFileAttributesW(pathOf(name).c_str(), attributes);
  }

  // Makes one level only: for "A\B", "A" must exist already.
  void makeDirectory(const std::wstring& name) const {
    CreateDirectoryW(pathOf(name).c_str(), nullptr);
  }

  // An empty file gives an empty string, distinct from the nothing returned when opening fails.
  std::optional<std::string> read(const std::wstring& name) const {
    const HANDLE file =
        CreateFileW(pathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
      bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
  }

 private:
  // Contents go before their directory, as RemoveDirectoryW needs it empty.
  static void removeTree(const std::wstring& directory) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = directory + L"\\" + name;
        // The read-only mark would stop the deletion below.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          removeTree(path);
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &found));
      // Closed before the removal, which an open search would hold up.
      FindClose(search);
    }
    RemoveDirectoryW(directory.c_str());
  }

  std::wstring previous_;
  std::wstring path_;
};

}  // namespace talliros::fakes
