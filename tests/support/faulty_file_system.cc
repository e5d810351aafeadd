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
      : ForwardingOpenFile(std::move(inner)), plan_(plan) {}

  FileFault seekTo(std::int64_t offset) override {
    if (const FileFault fault = plan_.next(FileCall::seek); fault != FileFault::none) return fault;
    return ForwardingOpenFile::seekTo(offset);
  }

  ReadResult readByte() override {
    if (const FileFault fault = plan_.next(FileCall::read); fault != FileFault::none) {
      return {0, 0, fault};
    }
    return ForwardingOpenFile::readByte();
  }

  WriteResult writeByte(std::uint8_t value) override {
    if (const FileFault fault = plan_.next(FileCall::write); fault != FileFault::none) {
      return {0, fault};
    }
    if (plan_.writesNothing()) return {0, FileFault::none};
    return ForwardingOpenFile::writeByte(value);
  }

  FileFault flushToMedium() override {
    if (const FileFault fault = plan_.next(FileCall::flush); fault != FileFault::none) return fault;
    return ForwardingOpenFile::flushToMedium();
  }

  FileFault close() override {
    if (closed_) return ForwardingOpenFile::close();
    closed_ = true;
    const FileFault fault = plan_.next(FileCall::close);
    const FileFault innerFault = ForwardingOpenFile::close();
    return fault != FileFault::none ? fault : innerFault;
  }

 private:
  FaultyFileSystem& plan_;
  bool closed_ = false;
};

}  // namespace

void FaultyFileSystem::failCall(FileCall call, int n, FileFault fault) {
  planned_.push_back({call, n, fault});
}

void FaultyFileSystem::writeNothingAt(int n) { emptyWrites_.push_back(n); }

void FaultyFileSystem::onEachCall(std::function<void(FileCall)> observer) {
  observer_ = std::move(observer);
}

FileFault FaultyFileSystem::next(FileCall call) {
  const int n = ++counts_[static_cast<std::size_t>(call)];
  if (observer_) observer_(call);
  for (const Planned& planned : planned_) {
    if (planned.call == call && planned.n == n) return planned.fault;
  }
  return FileFault::none;
}

bool FaultyFileSystem::writesNothing() const {
  return std::find(emptyWrites_.begin(), emptyWrites_.end(), calls(FileCall::write)) !=
         emptyWrites_.end();
}

OpenResult FaultyFileSystem::openFile(const std::string& path, FileAccess access) {
  if (beforeOpen_) std::exchange(beforeOpen_, nullptr)();
  openAccesses_.push_back(access);
  if (const FileFault fault = next(FileCall::open); fault != FileFault::none) {
    return {nullptr, fault};
  }
  OpenResult opened = ForwardingFileSystem::openFile(path, access);
  if (opened.file) opened.file = std::make_unique<FaultyOpenFile>(std::move(opened.file), *this);
  return opened;
}

FileFault FaultyFileSystem::createFile(const std::string& path) {
  if (const FileFault fault = next(FileCall::create); fault != FileFault::none) return fault;
  return ForwardingFileSystem::createFile(path);
}

void planFaults(FaultyFileSystem& faulty, const std::vector<PlannedFault>& faults) {
  for (const PlannedFault& fault : faults) {
    if (fault.call == FileCall::write && fault.fault == FileFault::none) {
      faulty.writeNothingAt(fault.n);
    } else {
      faulty.failCall(fault.call, fault.n, fault.fault);
    }
  }
}

}  // namespace talliros::support
