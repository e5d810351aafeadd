#pragma once
// A FileSystem that passes every request on to another one (the real
// PosixFileSystem on a temporary directory, or the in-memory fake), counts
// the requests of each kind, and makes chosen ones fail: the n-th open,
// create, seek, read, write or close answers with a chosen FileFault without
// reaching the disk (a failing close still releases the handle), and the
// n-th write may instead take nothing and report no fault. Used in death
// tests, the files it leaves behind can be compared byte for byte once the
// child process has ended.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace talliros::fakes {

enum class FileCall { open, create, seek, read, write, close };

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // The n-th call of the kind (1-based, counted from construction) fails.
  void failCall(FileCall call, int n, FileFault fault);
  // The n-th write writes nothing and reports no fault.
  void writeNothingAt(int n);

  int calls(FileCall call) const { return counts_[static_cast<std::size_t>(call)]; }
  // The access asked for by each open, in order.
  const std::vector<FileAccess>& openAccesses() const { return openAccesses_; }

  bool driveExists(char letter) override { return inner_.driveExists(letter); }
  std::optional<std::string> currentDirectory(char letter) override {
    return inner_.currentDirectory(letter);
  }
  bool ordinaryFileMatches(std::string_view fullPath) override {
    return inner_.ordinaryFileMatches(fullPath);
  }
  OpenResult openFile(std::string_view fullPath, FileAccess access) override;
  FileFault createFile(std::string_view fullPath) override;
  FileFault seekTo(FileHandle handle, std::int64_t offset) override;
  ReadResult readByte(FileHandle handle) override;
  WriteResult writeByte(FileHandle handle, std::uint8_t value) override;
  FileFault closeFile(FileHandle handle) override;

 private:
  struct Planned {
    FileCall call;
    int n;
    FileFault fault;
  };

  // Counts the call; the fault planned for it, or none.
  FileFault next(FileCall call);

  FileSystem& inner_;
  std::array<int, 6> counts_{};
  std::vector<Planned> planned_;
  std::vector<int> emptyWrites_;
  std::vector<FileAccess> openAccesses_;
};

// A fresh directory under /tmp with a short (8.3) name, made the working
// directory for the object's life; the previous one is restored and the
// directory removed with all it holds at the end.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }  // "/tmp/tlXXXXXX"
  // Writes a file relative to the directory, replacing what was there.
  void write(const std::string& name, const std::string& bytes) const;
  // A file's bytes; nothing when it cannot be read.
  std::optional<std::string> read(const std::string& name) const;
  // The names the directory holds, in byte order.
  std::vector<std::string> names() const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace talliros::fakes
