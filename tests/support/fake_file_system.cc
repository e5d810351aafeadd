#include "support/fake_file_system.h"

#include "platform/name_match.h"

namespace talliros::fakes {
namespace {

// "C:\DATA\RADIO.B90" into "C:\DATA" and "RADIO.B90"; "C:\X" into "C:" and "X".
std::pair<std::string, std::string> splitKey(const std::string& key) {
  const auto last = key.find_last_of('\\');
  if (last == std::string::npos) return {key.substr(0, 2), key.size() > 2 ? key.substr(2) : ""};
  return {key.substr(0, last), key.substr(last + 1)};
}

}  // namespace

FakeFileSystem::FakeFileSystem() { setDrive('C', true, ""); }

std::string FakeFileSystem::key(std::string_view fullPath) {
  std::string result(fullPath);
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  // "C:\" and "C:" are the same root.
  while (result.size() > 2 && result.back() == '\\') result.pop_back();
  return result;
}

void FakeFileSystem::setDrive(char letter, bool exists,
                              std::optional<std::string> currentDirectory) {
  if (exists) {
    drives_[letter] = std::move(currentDirectory);
  } else {
    drives_.erase(letter);
  }
}

void FakeFileSystem::addDirectory(std::string_view fullPath) {
  std::string directory = key(fullPath);
  while (directory.size() > 2) {
    directories_.insert(directory);
    directory = splitKey(directory).first;
  }
}

void FakeFileSystem::addFile(std::string_view fullPath, std::string bytes, FileMarks marks) {
  const std::string fileKey = key(fullPath);
  addDirectory(splitKey(fileKey).first);
  files_[fileKey] = File{std::move(bytes), marks};
}

std::optional<std::string> FakeFileSystem::contents(std::string_view fullPath) const {
  const auto found = files_.find(key(fullPath));
  if (found == files_.end()) return std::nullopt;
  return found->second.bytes;
}

bool FakeFileSystem::directoryExists(const std::string& directoryKey) const {
  if (directoryKey.size() <= 2)
    return drives_.count(directoryKey.empty() ? '?' : directoryKey[0]) > 0;
  return directories_.count(directoryKey) > 0;
}

bool FakeFileSystem::driveExists(char letter) { return drives_.count(letter) > 0; }

std::optional<std::string> FakeFileSystem::currentDirectory(char letter) {
  const auto found = drives_.find(letter);
  if (found == drives_.end()) return std::nullopt;
  return found->second;
}

bool FakeFileSystem::ordinaryFileMatches(std::string_view fullPath) {
  const auto [directory, part] = splitKey(std::string(fullPath));
  const std::string directoryKey = key(directory);
  if (part.empty() || !directoryExists(directoryKey) || isPattern(directoryKey)) return false;
  for (const auto& [fileKey, file] : files_) {
    const auto [fileDirectory, name] = splitKey(fileKey);
    if (fileDirectory != directoryKey || file.marks.hidden) continue;
    const bool matches =
        isPattern(part) ? isValidShortName(name) && matchesShortPattern(part, name) : name == part;
    if (matches) return true;
  }
  return false;
}

OpenResult FakeFileSystem::openFile(std::string_view fullPath, FileAccess access) {
  const std::string fileKey = key(fullPath);
  if (!directoryExists(splitKey(fileKey).first)) return {-1, FileFault::pathNotFound};
  if (directories_.count(fileKey) > 0) return {-1, FileFault::accessDenied};
  const auto found = files_.find(fileKey);
  if (found == files_.end()) return {-1, FileFault::notFound};
  if (access != FileAccess::readOnly && found->second.marks.readOnly) {
    return {-1, FileFault::accessDenied};
  }
  const FileHandle handle = nextHandle_++;
  handles_[handle] = OpenFile{fileKey, access, 0};
  return {handle, FileFault::none};
}

FileFault FakeFileSystem::createFile(std::string_view fullPath) {
  const std::string fileKey = key(fullPath);
  if (!directoryExists(splitKey(fileKey).first)) return FileFault::pathNotFound;
  if (directories_.count(fileKey) > 0) return FileFault::accessDenied;
  files_.try_emplace(fileKey);
  return FileFault::none;
}

FileFault FakeFileSystem::seekTo(FileHandle handle, std::int64_t offset) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return FileFault::accessDenied;
  if (offset < 0) return FileFault::other;
  found->second.offset = offset;
  return FileFault::none;
}

ReadResult FakeFileSystem::readByte(FileHandle handle) {
  const auto found = handles_.find(handle);
  if (found == handles_.end() || found->second.access == FileAccess::writeOnly) {
    return {0, 0, FileFault::accessDenied};
  }
  OpenFile& open = found->second;
  const std::string& bytes = files_[open.key].bytes;
  if (open.offset >= static_cast<std::int64_t>(bytes.size())) return {0, 0, FileFault::none};
  const auto value = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(open.offset)]);
  ++open.offset;
  return {1, value, FileFault::none};
}

WriteResult FakeFileSystem::writeByte(FileHandle handle, std::uint8_t value) {
  const auto found = handles_.find(handle);
  if (found == handles_.end() || found->second.access == FileAccess::readOnly) {
    return {0, FileFault::accessDenied};
  }
  OpenFile& open = found->second;
  std::string& bytes = files_[open.key].bytes;
  const auto offset = static_cast<std::size_t>(open.offset);
  if (bytes.size() <= offset) bytes.resize(offset + 1, '\0');
  bytes[offset] = static_cast<char>(value);
  ++open.offset;
  return {1, FileFault::none};
}

FileFault FakeFileSystem::closeFile(FileHandle handle) {
  return handles_.erase(handle) > 0 ? FileFault::none : FileFault::accessDenied;
}

}  // namespace talliros::fakes
