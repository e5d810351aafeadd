#pragma once
// Real directories for the tests of the Windows file system: a scratch
// directory, and the contract tests' builder on it.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "support/file_system_fixture.h"

namespace talliros::support {

// A fresh directory under the system's temporary directory, made the
// current directory for the object's life; the previous one is restored and
// the directory removed with all it holds (read-only files too) at the end.
class Win32ScratchDirectory {
 public:
  Win32ScratchDirectory();
  ~Win32ScratchDirectory();
  Win32ScratchDirectory(const Win32ScratchDirectory&) = delete;
  Win32ScratchDirectory& operator=(const Win32ScratchDirectory&) = delete;

  const std::wstring& path() const { return path_; }
  // The full path, in the literal "\\?\" form, of a path relative to the
  // directory, "\" or "/" between its names.
  std::wstring pathOf(const std::wstring& name) const;

  // A file with the bytes and, when asked, attributes; replaces what was there.
  void write(const std::wstring& name, const std::string& bytes, DWORD attributes = 0) const;
  void makeDirectory(const std::wstring& name) const;
  // A file's bytes; nothing when it cannot be read.
  std::optional<std::string> read(const std::wstring& name) const;

 private:
  std::wstring previous_;
  std::wstring path_;
};

// The full path of a real directory as the name rules would hold it were it
// the current directory: its drive, its names as they are, an empty
// file-name part.
FullPath fullPathOfDirectory(const std::wstring& realDirectory);

std::unique_ptr<FileSystemFixture> makeWin32Fixture();

}  // namespace talliros::support
