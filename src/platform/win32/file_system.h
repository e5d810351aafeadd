#pragma once
// The disk model on Windows: the system's own drives, each with its current
// directory, and every entry with its own name and the short name the
// volume keeps for it. Typed names cross to the system as UTF-16, through
// the code page 437 table; the system's paths and its current directories'
// names are kept in the system's own UTF-16, so that a folder whose name
// the code page lacks is used as it is. Every path handed to the system is
// a full path of the "\\?\" form, which no device name can capture.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace talliros {

class Win32FileSystem final : public FileSystem {
 public:
  char currentDrive() override;
  FileFault askDrive(char letter) override;
  std::optional<std::vector<std::string>> currentDirectory(char letter) override;
  std::size_t lengthAsGiven(std::string_view component) override;
  std::optional<std::string> rootDirectory(char letter) override;
  std::string pathInside(const std::string& directory, std::string_view name) override;
  Lookup<DirectoryEntry> entryNamed(const std::string& directory, std::string_view name) override;
  Lookup<std::string> currentDirectoryInside(const std::string& directory,
                                             std::string_view component) override;
  Lookup<std::vector<EntryNames>> entriesOf(const std::string& directory) override;
  std::optional<bool> comparesAsSame(std::string_view wanted, std::string_view realName) override;
  OpenResult openFile(const std::string& path, FileAccess access) override;
};

// The system's reason for a refusal, in the program's terms.
FileFault faultFromWin32Error(DWORD error);

// A name or path of the program (code page 437 bytes) as the system's UTF-16.
std::wstring systemName(std::string_view bytes);
// A name of the system as bytes; nothing when it holds a character that
// code page 437 lacks.
std::optional<std::string> programName(std::wstring_view name);

// Text of the system (a path, a current directory's name) kept in a string
// of the program and given back: its UTF-16 written as UTF-8, an unpaired
// surrogate too, so that every name comes back exactly as it was.
std::string keptSystemText(std::wstring_view text);
std::wstring systemTextOf(std::string_view kept);

// Whether Windows takes two names for the same file name: ordinally,
// without regard to case, by the system's own table of capitals.
bool sameFileName(std::wstring_view a, std::wstring_view b);

}  // namespace talliros
