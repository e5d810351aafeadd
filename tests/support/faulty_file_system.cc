#include "support/faulty_file_system.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace talliros::fakes {

void FaultyFileSystem::failCall(FileCall call, int n, FileFault fault) {
  planned_.push_back({call, n, fault});
}

void FaultyFileSystem::writeNothingAt(int n) { emptyWrites_.push_back(n); }

FileFault FaultyFileSystem::next(FileCall call) {
  const int n = ++counts_[static_cast<std::size_t>(call)];
  for (const Planned& planned : planned_) {
    if (planned.call == call && planned.n == n) return planned.fault;
  }
  return FileFault::none;
}

OpenResult FaultyFileSystem::openFile(std::string_view fullPath, FileAccess access) {
  openAccesses_.push_back(access);
  if (const FileFault fault = next(FileCall::open); fault != FileFault::none) return {-1, fault};
  return inner_.openFile(fullPath, access);
}

FileFault FaultyFileSystem::createFile(std::string_view fullPath) {
  if (const FileFault fault = next(FileCall::create); fault != FileFault::none) return fault;
  return inner_.createFile(fullPath);
}

FileFault FaultyFileSystem::seekTo(FileHandle handle, std::int64_t offset) {
  if (const FileFault fault = next(FileCall::seek); fault != FileFault::none) return fault;
  return inner_.seekTo(handle, offset);
}

ReadResult FaultyFileSystem::readByte(FileHandle handle) {
  if (const FileFault fault = next(FileCall::read); fault != FileFault::none) return {0, 0, fault};
  return inner_.readByte(handle);
}

WriteResult FaultyFileSystem::writeByte(FileHandle handle, std::uint8_t value) {
  if (const FileFault fault = next(FileCall::write); fault != FileFault::none) return {0, fault};
  if (std::find(emptyWrites_.begin(), emptyWrites_.end(), calls(FileCall::write)) !=
      emptyWrites_.end()) {
    return {0, FileFault::none};
  }
  return inner_.writeByte(handle, value);
}

FileFault FaultyFileSystem::closeFile(FileHandle handle) {
  const FileFault fault = next(FileCall::close);
  const FileFault innerFault = inner_.closeFile(handle);
  return fault != FileFault::none ? fault : innerFault;
}

ScratchDirectory::ScratchDirectory() {
  previous_ = std::filesystem::current_path().string();
  char templ[] = "/tmp/tlXXXXXX";
  if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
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

std::vector<std::string> ScratchDirectory::names() const {
  std::vector<std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    result.push_back(entry.path().filename().string());
  }
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace talliros::fakes
