/*
 * Hands each request, its arguments unchanged, to a wrapped object and returns that object's
 * answer as it came, faults included. A derived disk overrides just the requests it cares about
 * and calls the base version to let one through. Files and systems are wrapped separately: a file
 * wrapper owns its target, a system wrapper only refers to one.
 */
#pragma once
// A FileSystem and an OpenFile that pass every call on to another one: the
// base of the test disks that watch or change a few requests and leave the
// rest to a real system or to the in-memory fake.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace talliros::support {

class ForwardingOpenFile : public OpenFile {
 public:
  // Takes over the file, which must not be null, since the methods use it unchecked.
  explicit ForwardingOpenFile(std::unique_ptr<OpenFile> inner) : inner_(std::move(inner)) {}

  TransferResult readAt(std::int64_t offset, std::span<std::uint8_t> bytes) override {
    return inner_->readAt(offset, bytes);
  }
  TransferResult writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
    return inner_->writeAt(offset, bytes);
  }
  FileFault cutTo(std::int64_t length) override { return inner_->cutTo(length); }
  FileFault flushToMedium() override { return inner_->flushToMedium(); }
  FileFault close() override { return inner_->close(); }

 private:
  std::unique_ptr<OpenFile> inner_;
};

class ForwardingFileSystem : public FileSystem {
 public:
  // The inner system must outlive this object, which keeps only a reference. Calls the inner
  // system makes on itself do not come back through a derived class's overrides.
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  char currentDrive() override { return inner_.currentDrive(); }
  FileFault askDrive(char letter) override { return inner_.askDrive(letter); }
  std::optional<std::vector<std::string>> currentDirectory(char letter) override {
    return inner_.currentDirectory(letter);
  }
  std::size_t lengthAsGiven(std::string_view component) override {
    return inner_.lengthAsGiven(component);
  }
  std::optional<std::string> rootDirectory(char letter) override {
    return inner_.rootDirectory(letter);
  }
  std::string pathInside(const std::string& directory, std::string_view name) override {
    return inner_.pathInside(directory, name);
  }
  Lookup<DirectoryEntry> entryNamed(const std::string& directory, std::string_view name) override {
    return inner_.entryNamed(directory, name);
  }
  Lookup<std::string> currentDirectoryInside(const std::string& directory,
                                             std::string_view component) override {
    return inner_.currentDirectoryInside(directory, component);
  }
  Lookup<std::vector<EntryNames>> entriesOf(const std::string& directory) override {
    return inner_.entriesOf(directory);
  }
  std::optional<bool> comparesAsSame(std::string_view wanted, std::string_view realName) override {
    return inner_.comparesAsSame(wanted, realName);
  }
  // The result is the inner system's own, so a disk that has to see later reads and writes must
  // wrap the opened file as well.
  OpenResult openFile(const std::string& path, FileAccess access) override {
    return inner_.openFile(path, access);
  }

 private:
  FileSystem& inner_;
};

}  // namespace talliros::support
