#pragma once
// A FileSystem that passes every request on to another one (the in-memory
// fake, or a real one), counts the requests of each kind, and makes chosen
// ones fail: the n-th open, read, write, cut, flush or close answers with a
// chosen FileFault without reaching the disk (a failing close still closes
// the file), and the n-th read or write may instead move only some of its
// bytes, none included, and report no fault. A limit on the length of the
// files written may be set, which the opens report and the writes keep to
// as a system keeps a process to it. Lookups of entries (by name or by
// listing) are counted and may be failed alike; the drive questions pass
// through unchanged.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "support/forwarding_file_system.h"

namespace talliros::support {

enum class FileCall { lookup, open, read, write, cut, flush, close };

class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // The n-th call of the kind (1-based, counted from construction) fails.
  void failCall(FileCall call, int n, FileFault fault);
  // The n-th read or write moves only its first `count` bytes (none: a
  // write the medium took nothing of) and reports no fault.
  void moveOnly(FileCall call, int n, int count);
  // Runs `change` once, when the next open is asked for and before it is
  // passed on: what another program does to the disk in the meantime.
  void beforeNextOpen(std::function<void()> change) { beforeOpen_ = std::move(change); }
  // The limit on a file's length that the opens from now on report, and
  // that their writes keep to: one that reaches past it moves the bytes
  // before it alone, one that starts at it or past it is refused as a full
  // disk.
  void limitLength(std::int64_t limit) { lengthLimit_ = limit; }
  std::int64_t lengthLimit() const { return lengthLimit_; }

  int calls(FileCall call) const { return counts_[static_cast<std::size_t>(call)]; }
  // Told of every counted request as it is made, before it is carried out
  // or failed: the order of the requests, and what else had happened by then.
  void onEachCall(std::function<void(FileCall)> observer);
  // The access asked for by each open, in order.
  const std::vector<FileAccess>& openAccesses() const { return openAccesses_; }

  Lookup<DirectoryEntry> entryNamed(const std::string& directory, std::string_view name) override {
    if (const FileFault fault = next(FileCall::lookup); fault != FileFault::none) {
      return {std::nullopt, fault};
    }
    return ForwardingFileSystem::entryNamed(directory, name);
  }
  Lookup<std::string> currentDirectoryInside(const std::string& directory,
                                             std::string_view component) override {
    if (const FileFault fault = next(FileCall::lookup); fault != FileFault::none) {
      return {std::nullopt, fault};
    }
    return ForwardingFileSystem::currentDirectoryInside(directory, component);
  }
  Lookup<std::vector<EntryNames>> entriesOf(const std::string& directory) override {
    if (const FileFault fault = next(FileCall::lookup); fault != FileFault::none) {
      return {std::nullopt, fault};
    }
    return ForwardingFileSystem::entriesOf(directory);
  }
  OpenResult openFile(const std::string& path, FileAccess access) override;

  // Counts the call; the fault planned for it, or none. For the open files.
  FileFault next(FileCall call);
  // How many of `asked` bytes the read or write just counted moves.
  std::size_t moved(FileCall call, std::size_t asked) const;

 private:
  struct Planned {
    FileCall call;
    int n;
    FileFault fault;
  };
  struct Short {
    FileCall call;
    int n;
    int count;
  };

  std::array<int, 7> counts_{};
  std::vector<Planned> planned_;
  std::vector<Short> shortTransfers_;
  std::vector<FileAccess> openAccesses_;
  std::function<void(FileCall)> observer_;
  std::function<void()> beforeOpen_;
  std::int64_t lengthLimit_ = noLengthLimit;
};

// One row of a test's table of failures: the n-th request of that kind
// fails with the fault; a read or write planned with no fault moves only
// its first `moved` bytes (a write none, unless told).
struct PlannedFault {
  FileCall call;
  int n;
  FileFault fault;
  int moved = 0;
};
void planFaults(FaultyFileSystem& faulty, const std::vector<PlannedFault>& faults);

}  // namespace talliros::support
