/*
 * Puts planned faults between a caller and another file system. Each counted call goes through
 * next, which numbers it within its kind, tells the observer and looks for a planned fault; a call
 * given one is not passed on, except that a close still reaches the inner file. For reads and
 * writes, moved looks up a shorter length under the number next has just reached, so next must run
 * first. Opened files are wrapped in FaultyOpenFile and share the system's counters, so numbering
 * runs on from one file to another.
 */
#include "support/faulty_file_system.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace talliros::support {
namespace {

// An open file of the inner system whose requests the faulty one counts
// and fails. It must not outlive the faulty system unless it is closed.
class FaultyOpenFile final : public ForwardingOpenFile {
 public:
  FaultyOpenFile(std::unique_ptr<OpenFile> inner, FaultyFileSystem& plan)
      : ForwardingOpenFile(std::move(inner)), plan_(plan), limit_(plan.lengthLimit()) {}

  TransferResult readAt(std::int64_t offset, std::span<std::uint8_t> bytes) override {
    if (const FileFault fault = plan_.next(FileCall::read); fault != FileFault::none) {
      return {0, fault};
    }
    return ForwardingOpenFile::readAt(offset,
                                      bytes.first(plan_.moved(FileCall::read, bytes.size())));
  }

  TransferResult writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
    if (const FileFault fault = plan_.next(FileCall::write); fault != FileFault::none) {
      return {0, fault};
    }
    // What the process may write keeps to its limit, as the system keeps it.
    if (offset >= limit_) return {0, FileFault::diskFull};
    // With a limit of 10, a write of 8 bytes at offset 6 may move 4. The check above keeps the
    // difference positive.
    const auto allowed = static_cast<std::size_t>(
        std::min(limit_ - offset, static_cast<std::int64_t>(bytes.size())));
    const std::size_t moved = std::min(plan_.moved(FileCall::write, bytes.size()), allowed);
    if (moved == 0) return {0, FileFault::none};
    return ForwardingOpenFile::writeAt(offset, bytes.first(moved));
  }

  FileFault cutTo(std::int64_t length) override {
    if (const FileFault fault = plan_.next(FileCall::cut); fault != FileFault::none) return fault;
    return ForwardingOpenFile::cutTo(length);
  }

  FileFault flushToMedium() override {
    if (const FileFault fault = plan_.next(FileCall::flush); fault != FileFault::none) return fault;
    return ForwardingOpenFile::flushToMedium();
  }

  FileFault close() override {
    // A repeated close is passed on without being counted, so it cannot use up a fault planned for
    // another file's close.
    if (closed_) return ForwardingOpenFile::close();
    closed_ = true;
    const FileFault fault = plan_.next(FileCall::close);
    // Runs whatever was planned, so the inner file does not stay open; the planned fault then
    // outranks the inner one.
    const FileFault innerFault = ForwardingOpenFile::close();
    return fault != FileFault::none ? fault : innerFault;
  }

 private:
  FaultyFileSystem& plan_;
  std::int64_t limit_;  // as it stood at the open
  bool closed_ = false;
};

}  // namespace

void FaultyFileSystem::failCall(FileCall call, int n, FileFault fault) {
  planned_.push_back({call, n, fault});
}

void FaultyFileSystem::moveOnly(FileCall call, int n, int count) {
  shortTransfers_.push_back({call, n, count});
}

void FaultyFileSystem::onEachCall(std::function<void(FileCall)> observer) {
  observer_ = std::move(observer);
}

FileFault FaultyFileSystem::next(FileCall call) {
  // Raised before the observer runs, so calls() already includes this request there, and the first
  // call is number 1.
  const int n = ++counts_[static_cast<std::size_t>(call)];
  if (observer_) observer_(call);
  for (const Planned& planned : planned_) {
    if (planned.call == call && planned.n == n) return planned.fault;
  }
  return FileFault::none;
}

std::size_t FaultyFileSystem::moved(FileCall call, std::size_t asked) const {
  for (const Short& planned : shortTransfers_) {
    if (planned.call == call && planned.n == calls(call)) {
      // A count above the request is capped: 5 planned for a 2-byte read gives 2.
      return std::min(asked, static_cast<std::size_t>(planned.count));
    }
  }
  return asked;
}

OpenResult FaultyFileSystem::openFile(const std::string& path, FileAccess access) {
  // Emptied before it runs, so a change that itself opens a file through this system does not
  // start it again.
  if (beforeOpen_) std::exchange(beforeOpen_, nullptr)();
  openAccesses_.push_back(access);
  if (const FileFault fault = next(FileCall::open); fault != FileFault::none) {
    return {nullptr, fault};
  }
  OpenResult opened = ForwardingFileSystem::openFile(path, access);
  if (opened.file) {
    opened.file = std::make_unique<FaultyOpenFile>(std::move(opened.file), *this);
    opened.lengthLimit = std::min(opened.lengthLimit, lengthLimit_);
  }
  return opened;
}

void planFaults(FaultyFileSystem& faulty, const std::vector<PlannedFault>& faults) {
  for (const PlannedFault& fault : faults) {
    const bool transfer = fault.call == FileCall::read || fault.call == FileCall::write;
    // A write row with no fault and the default moved of 0 takes nothing. For other kinds, a row
    // with no fault changes nothing.
    if (transfer && fault.fault == FileFault::none) {
      faulty.moveOnly(fault.call, fault.n, fault.moved);
    } else {
      faulty.failCall(fault.call, fault.n, fault.fault);
    }
  }
}

}  // namespace talliros::support
