#pragma once
// An in-memory disk behind talliros::FileSystem: drives that exist or not,
// a current directory per drive (or none), and a small tree of real entries
// whose names keep their case: ordinary files with their bytes and marks,
// directories, and other entries (what a device, a FIFO or a link that
// leads nowhere is to the program), short names where a test gives them,
// and directories that may be entered but not listed. It leaves the
// comparison of names to the program's rule unless a test gives it one.
//
// Paths handed to the set-up calls are written "C:\data\Radio.b90", with
// "\" or "/" between real names; a name holding "\" cannot be made here.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "support/file_system_fixture.h"

namespace talliros::support {

class FakeFileSystem final : public FileSystem {
 public:
  // Drive C exists with the root as its current directory.
  FakeFileSystem();
  FakeFileSystem(const FakeFileSystem&) = delete;
  FakeFileSystem& operator=(const FakeFileSystem&) = delete;

  // Makes the drive exist or not; an existing drive gets `currentDirectory`
  // ("\" between its real names; nothing: the system cannot give it).
  void setDrive(char letter, bool exists, std::optional<std::string> currentDirectory = "");
  // Sets the drive's current directory name by name, whatever the names hold.
  void setCurrentDirectory(char letter, std::vector<std::string> components);

  // Each adds an entry, and the directories of its path; an entry already
  // there under that exact name is replaced.
  void addFile(std::string_view path, std::string bytes = {}, FileMarks marks = {});
  void addDirectory(std::string_view path);
  void addOther(std::string_view path);
  // A symbolic link to `target` (a path as above), which need not exist.
  void addLink(std::string_view path, std::string_view target);
  // Gives the entry a short name beside its own, as some systems keep.
  void setShortName(std::string_view path, std::string shortName);
  // Makes a directory one that may be entered but not listed, or listed again.
  void setListable(std::string_view directory, bool listable);
  // Makes the disk compare names its own way, as some systems do.
  void compareNamesBy(std::function<bool(std::string_view wanted, std::string_view real)> same) {
    sameName_ = std::move(same);
  }
  // Removes the entry and all it holds.
  void remove(std::string_view path);
  // Makes the disk fail, with `fault`, whenever the entry is asked for by
  // name, or whenever the directory is listed, or whenever the drive is
  // asked about; FileFault::none mends it.
  void failLookupOf(std::string_view path, FileFault fault);
  void failListingOf(std::string_view directory, FileFault fault);
  void failDrive(char letter, FileFault fault) { driveFaults_[letter] = fault; }

  // The bytes of the file of exactly that real name; nothing when there is
  // no such file.
  std::optional<std::string> contents(std::string_view path) const;
  // The real names a directory holds, in byte order.
  std::vector<std::string> names(std::string_view directory) const;
  int openHandles() const { return store_->openCount; }

  char currentDrive() override { return 'C'; }
  FileFault askDrive(char letter) override;
  std::optional<std::vector<std::string>> currentDirectory(char letter) override;
  std::optional<std::string> rootDirectory(char letter) override;
  std::string pathInside(const std::string& directory, std::string_view name) override;
  Lookup<DirectoryEntry> entryNamed(const std::string& directory, std::string_view name) override;
  Lookup<std::vector<EntryNames>> entriesOf(const std::string& directory) override;
  std::optional<bool> comparesAsSame(std::string_view wanted, std::string_view realName) override {
    if (!sameName_) return std::nullopt;
    return sameName_(wanted, realName);
  }
  OpenResult openFile(const std::string& path, FileAccess access) override;

  // What one entry is; shared with the files open on it.
  struct Entry {
    FileType type = FileType::regular;
    std::string bytes;
    FileMarks marks;
    std::string shortName;  // empty: none kept
    bool listable = true;   // a directory that may be entered but not listed: false
    std::string linkTo;     // a link's target, by key; empty for none
  };
  // Real entries by key: "C:" for a drive's root, then "\" and each name.
  struct Store {
    std::map<std::string, std::shared_ptr<Entry>> entries;
    int openCount = 0;
  };

 private:
  static std::string key(std::string_view path);
  const Entry* find(const std::string& key) const;
  std::optional<DirectoryEntry> entryAt(const std::string& key) const;
  static FileFault faultOf(const std::map<std::string, FileFault>& faults, const std::string& key);
  std::string realKey(const std::string& path) const;
  std::string followed(const std::string& key) const;
  bool isDirectory(const std::string& key) const;
  std::vector<std::string> childNames(const std::string& directoryKey) const;
  void add(std::string_view path, Entry entry);

  std::map<char, std::optional<std::vector<std::string>>> drives_;
  std::map<char, FileFault> driveFaults_;
  std::map<std::string, FileFault> lookupFaults_;   // by key
  std::map<std::string, FileFault> listingFaults_;  // by key
  std::shared_ptr<Store> store_ = std::make_shared<Store>();
  std::function<bool(std::string_view, std::string_view)> sameName_;
};

// The fake as a builder for the file system contract tests: its fixture
// directory is C:\Fixture dir.long.
std::unique_ptr<FileSystemFixture> makeFakeFixture();

}  // namespace talliros::support
