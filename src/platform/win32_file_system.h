#pragma once
// The disk model on Windows: the system's own drives, each with its current
// directory, and every entry with its own name and the short name the
// volume keeps for it. Names cross to the system as UTF-16, through the
// code page 437 table.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace talliros {

class Win32FileSystem final : public FileSystem {
 public:
  char currentDrive() override;
  bool driveExists(char letter) override;
  std::optional<std::vector<std::string>> currentDirectory(char letter) override;
  std::optional<std::string> rootDirectory(char letter) override;
  std::string pathInside(const std::string& directory, std::string_view name) override;
  std::optional<DirectoryEntry> entryNamed(const std::string& directory,
                                           std::string_view name) override;
  std::optional<std::vector<DirectoryEntry>> entriesOf(const std::string& directory) override;
  OpenResult openFile(const ResolvedEntry& entry, FileAccess access) override;
  FileFault createFile(ResolvedEntry& entry) override;
};

// The system's reason for a refusal, in the program's terms.
FileFault faultFromWin32Error(DWORD error);

// A name or path of the program (code page 437 bytes) as the system's UTF-16.
std::wstring systemName(std::string_view bytes);
// A name of the system as bytes; nothing when it holds a character that
// code page 437 lacks.
std::optional<std::string> programName(std::wstring_view name);

}  // namespace talliros
