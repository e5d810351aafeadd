#pragma once
// Real directories for the tests of the POSIX file system: a scratch
// directory, and the contract tests' builder on it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/file_system_fixture.h"

namespace talliros::support {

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
  std::vector<std::string> names(const std::string& directory = "") const;

 private:
  std::string path_;
  std::string previous_;
};

// The full path of a real directory as the name rules would hold it were it
// the current directory: its names as they are, an empty file-name part.
FullPath fullPathOfDirectory(const std::string& realDirectory);

std::unique_ptr<FileSystemFixture> makePosixFixture();

}  // namespace talliros::support
