#pragma once
// An in-memory disk behind talliros::FileSystem: drives that exist or not,
// a current directory per drive (or none), and a small tree of files and
// directories addressed by full paths as the name rules build them
// ("C:\DATA\RADIO.B90"). "/" and "\" are the same separator; every other
// byte of a path is compared as it is, since the name rules have already
// raised the typed components to capitals.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace talliros::fakes {

struct FileMarks {
  bool hidden = false;
  bool readOnly = false;
};

class FakeFileSystem final : public FileSystem {
 public:
  // Drive C exists with the root as its current directory.
  FakeFileSystem();

  // Makes the drive exist or not; an existing drive gets `currentDirectory`
  // (nothing: the system cannot give it).
  void setDrive(char letter, bool exists, std::optional<std::string> currentDirectory = "");
  // Adds a file, and the directories of its path.
  void addFile(std::string_view fullPath, std::string bytes = {}, FileMarks marks = {});
  void addDirectory(std::string_view fullPath);

  // The file's bytes; nothing when there is no such file.
  std::optional<std::string> contents(std::string_view fullPath) const;
  int openHandles() const { return static_cast<int>(handles_.size()); }

  bool driveExists(char letter) override;
  std::optional<std::string> currentDirectory(char letter) override;
  bool ordinaryFileMatches(std::string_view fullPath) override;
  OpenResult openFile(std::string_view fullPath, FileAccess access) override;
  FileFault createFile(std::string_view fullPath) override;
  FileFault seekTo(FileHandle handle, std::int64_t offset) override;
  ReadResult readByte(FileHandle handle) override;
  WriteResult writeByte(FileHandle handle, std::uint8_t value) override;
  FileFault closeFile(FileHandle handle) override;

 private:
  struct File {
    std::string bytes;
    FileMarks marks;
  };
  struct OpenFile {
    std::string key;
    FileAccess access;
    std::int64_t offset = 0;
  };

  static std::string key(std::string_view fullPath);
  bool directoryExists(const std::string& directoryKey) const;

  std::map<char, std::optional<std::string>> drives_;
  std::map<std::string, File> files_;
  std::set<std::string> directories_;
  std::map<FileHandle, OpenFile> handles_;
  FileHandle nextHandle_ = 5;
};

}  // namespace talliros::fakes
