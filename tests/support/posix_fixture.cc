/*
 * Builds files and directories on the real disk for tests and hands out a PosixFileSystem to look
 * at them with. The scratch directory is the process's working directory while it exists, so two
 * alive at once must be destroyed in reverse order of creation. The fixture puts the scratch path
 * in front of the relative names it is given.
 */
#include "support/posix_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/posix/file_system.h"

namespace talliros::support {

ScratchDirectory::ScratchDirectory() {
  previous_ = std::filesystem::current_path().string();
  // mkdtemp overwrites the six X's in place, so this must be a writable array.
  char templ[] = "/tmp/tlXXXXXX";
  if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  // A directory a test made unreadable must be opened up to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      // Done before the iterator's next step, which is the one that descends into this directory.
      // Links are left out because chmod would change their target.
      chmod(it->path().c_str(), 0700);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> ScratchDirectory::read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ScratchDirectory::names(const std::string& directory) const {
  std::vector<std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(path_ + "/" + directory)) {
    result.push_back(entry.path().filename().string());
  }
  // The iterator gives names in no specified order.
  std::sort(result.begin(), result.end());
  return result;
}

// Turns "/tmp/tlAb12Cd" into the directories "tmp" and "tlAb12Cd", the text "C:\tmp\tlAb12Cd\" and
// a count of 2; "/" gives "C:\" and 0. Doubled slashes add no empty name.
FullPath fullPathOfDirectory(const std::string& realDirectory) {
  FullPath path;
  path.text = "C:";
  std::size_t start = 1;
  while (start < realDirectory.size()) {
    std::size_t end = realDirectory.find('/', start);
    if (end == std::string::npos) end = realDirectory.size();
    if (end > start) {
      path.directories.push_back(realDirectory.substr(start, end - start));
      path.text += "\\" + path.directories.back();
    }
    start = end + 1;
  }
  path.text += "\\";
  path.fromCurrentDirectory = path.directories.size();
  return path;
}

namespace {

class PosixFixture final : public FileSystemFixture {
 public:
  FileSystem& fileSystem() override { return disk_; }
  bool keepsCaseVariants() const override { return true; }
  void makeDirectory(const std::string& path) override {
    std::filesystem::create_directories(scratch_.path() + "/" + path);
  }
  void makeFile(const std::string& path, const std::string& bytes, FileMarks marks) override {
    std::string name = path;
    // "docs/a.txt" becomes "docs/.a.txt". Without a slash, npos + 1 wraps to 0 and the dot goes in
    // front.
    if (marks.hidden) name.insert(name.find_last_of('/') + 1, ".");
    scratch_.write(name, bytes);
    // Comes after the write, which a read-only file could refuse.
    if (marks.readOnly)
      std::filesystem::permissions(scratch_.path() + "/" + name, std::filesystem::perms(0444));
  }
  std::optional<std::string> readFile(const std::string& path) override {
    std::error_code error;
    // Opening a directory as a stream can succeed, so the type is checked first.
    if (!std::filesystem::is_regular_file(scratch_.path() + "/" + path, error)) return std::nullopt;
    return scratch_.read(path);
  }
  void remove(const std::string& path) override {
    std::filesystem::remove_all(scratch_.path() + "/" + path);
  }
  FullPath directory() override { return fullPathOfDirectory(scratch_.path()); }

 private:
  // Declared before disk_, so the directory exists for the whole of the disk's life.
  ScratchDirectory scratch_;
  PosixFileSystem disk_;
};

}  // namespace

std::unique_ptr<FileSystemFixture> makePosixFixture() { return std::make_unique<PosixFixture>(); }

}  // namespace talliros::support
