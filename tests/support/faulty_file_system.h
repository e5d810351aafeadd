#pragma once
// A FileSystem that passes every request on to another one (the in-memory
// fake, or a real one), counts the requests of each kind, and makes chosen
// ones fail: the n-th open, create, seek, read, write, flush or close
// answers with a chosen FileFault without reaching the disk (a failing
// close still closes the file), and the n-th write may instead take nothing
// and report no fault. Resolutions are counted; they and the drive
// questions pass through unchanged.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace talliros::fakes {

enum class FileCall { resolve, open, create, seek, read, write, flush, close };

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // The n-th call of the kind (1-based, counted from construction) fails.
  void failCall(FileCall call, int n, FileFault fault);
  // The n-th write writes nothing and reports no fault.
  void writeNothingAt(int n);

  int calls(FileCall call) const { return counts_[static_cast<std::size_t>(call)]; }
  // Told of every counted request as it is made, before it is carried out
  // or failed: the order of the requests, and what else had happened by then.
  void onEachCall(std::function<void(FileCall)> observer);
  // The access asked for by each open, in order.
  const std::vector<FileAccess>& openAccesses() const { return openAccesses_; }

  char currentDrive() override { return inner_.currentDrive(); }
  bool driveExists(char letter) override { return inner_.driveExists(letter); }
  std::optional<std::vector<std::string>> currentDirectory(char letter) override {
    return inner_.currentDirectory(letter);
  }
  ResolvedEntry resolve(const FullPath& path) override {
    next(FileCall::resolve);
    return inner_.resolve(path);
  }
  OpenResult openFile(const ResolvedEntry& entry, FileAccess access) override;
  FileFault createFile(ResolvedEntry& entry) override;

  // Counts the call; the fault planned for it, or none. For the open files.
  FileFault next(FileCall call);
  bool writesNothing() const;

 private:
  struct Planned {
    FileCall call;
    int n;
    FileFault fault;
  };

  FileSystem& inner_;
  std::array<int, 8> counts_{};
  std::vector<Planned> planned_;
  std::vector<int> emptyWrites_;
  std::vector<FileAccess> openAccesses_;
  std::function<void(FileCall)> observer_;
};

}  // namespace talliros::fakes
