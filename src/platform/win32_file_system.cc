#include "platform/win32_file_system.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/name_match.h"

namespace talliros {
namespace {

struct ErrorFault {
  DWORD error;
  FileFault fault;
};

constexpr std::array errorFaults = {
    ErrorFault{ERROR_FILE_NOT_FOUND, FileFault::notFound},
    ErrorFault{ERROR_PATH_NOT_FOUND, FileFault::pathNotFound},
    ErrorFault{ERROR_ACCESS_DENIED, FileFault::accessDenied},
    ErrorFault{ERROR_SHARING_VIOLATION, FileFault::sharingOrLock},
    ErrorFault{ERROR_LOCK_VIOLATION, FileFault::sharingOrLock},
    ErrorFault{ERROR_WRITE_PROTECT, FileFault::writeProtected},
    ErrorFault{ERROR_TOO_MANY_OPEN_FILES, FileFault::noFreeHandle},
    ErrorFault{ERROR_DISK_FULL, FileFault::diskFull},
    ErrorFault{ERROR_HANDLE_DISK_FULL, FileFault::diskFull},
    ErrorFault{ERROR_CANNOT_MAKE, FileFault::diskFull},  // no room for a directory entry
    ErrorFault{ERROR_NOT_READY, FileFault::noMedium},    // also Wine's word for a Unix EIO
    ErrorFault{ERROR_CRC, FileFault::ioError},
    ErrorFault{ERROR_SEEK, FileFault::ioError},
    ErrorFault{ERROR_SECTOR_NOT_FOUND, FileFault::ioError},
    ErrorFault{ERROR_READ_FAULT, FileFault::ioError},
    ErrorFault{ERROR_WRITE_FAULT, FileFault::ioError},
    ErrorFault{ERROR_GEN_FAILURE, FileFault::ioError},
    ErrorFault{ERROR_NOT_DOS_DISK, FileFault::wrongMedium},
    ErrorFault{ERROR_UNRECOGNIZED_MEDIA, FileFault::wrongMedium},
    ErrorFault{ERROR_BAD_UNIT, FileFault::noDevice},
    ErrorFault{ERROR_DEV_NOT_EXIST, FileFault::noDevice},
};

constexpr DWORD shareWithOthers = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Never an ordinary file, whatever its name.
constexpr DWORD notOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;

FileFault lastFault() { return faultFromWin32Error(GetLastError()); }

char driveLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter : '\0';
}

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.back() != '\\') path += '\\';
  path += name;
  return path;
}

EntryKind kindOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::directory;
  return (attributes & notOrdinary) == 0 ? EntryKind::ordinaryFile : EntryKind::other;
}

bool isDirectoryPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(systemName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

struct DirectoryEntry {
  std::string dosName;
  EntryKind kind;
};

// The entries of a directory that a DOS name reaches; nothing when the
// directory may not be listed. The listing is the system's whole one ("*"):
// its own wildcard matching, which also takes long names, never chooses.
std::optional<std::vector<DirectoryEntry>> listDirectory(const std::string& directory) {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(systemName(joinPath(directory, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
    return std::nullopt;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (auto reached = dosName(name, found.cAlternateFileName)) {
      entries.push_back({std::move(*reached), kindOf(found.dwFileAttributes)});
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// Whether the entry opens as a file on a disk. Its attributes do not say:
// a FIFO is listed as an ordinary file (under Wine), and a device name opens
// a device. The handle asks for no access, so the open neither waits nor
// touches the file's contents.
bool opensAsDiskFile(const std::string& path) {
  const HANDLE handle = CreateFileW(systemName(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return true;  // the open itself tells what is wrong
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return disk;
}

// The entry a component stands for, among those of the kind wanted: the
// exact DOS name, else the first in byte order. With `orElseAny`, when none
// of that kind is there, the entry of another kind that it stands for.
std::optional<DirectoryEntry> findEntry(const std::string& directory, std::string_view component,
                                        EntryKind wanted, bool orElseAny) {
  std::vector<DirectoryEntry> entries;
  if (auto listed = listDirectory(directory)) {
    entries = std::move(*listed);
  } else if (!isPattern(component)) {
    // A directory that may be entered but not listed: its entries are
    // reached by their exact names, as the system finds them.
    const DWORD attributes = GetFileAttributesW(systemName(joinPath(directory, component)).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      entries.push_back({std::string(component), kindOf(attributes)});
    }
  }
  std::vector<std::string> serving;
  std::vector<std::string> others;
  for (DirectoryEntry& entry : entries) {
    if (!standsFor(component, entry.dosName)) continue;
    if (entry.kind == EntryKind::ordinaryFile &&
        !opensAsDiskFile(joinPath(directory, entry.dosName))) {
      entry.kind = EntryKind::other;
    }
    (entry.kind == wanted ? serving : others).push_back(entry.dosName);
  }
  auto chosen = chooseEntry(component, serving);
  if (!chosen && orElseAny) chosen = chooseEntry(component, others);
  if (!chosen) return std::nullopt;
  for (const DirectoryEntry& entry : entries) {
    if (entry.dosName == *chosen) return entry;
  }
  return std::nullopt;
}

// Reading only is what a read-only volume grants: a write refused there is
// the write-protected medium.
bool onReadOnlyVolume(HANDLE handle) {
  DWORD flags = 0;
  return GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_READ_ONLY_VOLUME) != 0;
}

class Win32OpenFile final : public OpenFile {
 public:
  explicit Win32OpenFile(HANDLE handle) : handle_(handle) {}
  ~Win32OpenFile() override { close(); }
  Win32OpenFile(const Win32OpenFile&) = delete;
  Win32OpenFile& operator=(const Win32OpenFile&) = delete;

  FileFault seekTo(std::int64_t offset) override {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    if (!SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN)) return lastFault();
    return FileFault::none;
  }

  ReadResult readByte() override {
    unsigned char byte = 0;
    DWORD got = 0;
    if (ReadFile(handle_, &byte, 1, &got, nullptr)) {
      return {static_cast<int>(got), byte, FileFault::none};
    }
    if (GetLastError() == ERROR_HANDLE_EOF) return {0, 0, FileFault::none};
    return {0, 0, lastFault()};
  }

  WriteResult writeByte(std::uint8_t value) override {
    DWORD written = 0;
    if (WriteFile(handle_, &value, 1, &written, nullptr)) {
      return {static_cast<int>(written), FileFault::none};
    }
    return {0, writeFault(GetLastError())};
  }

  FileFault flushToMedium() override {
    if (FlushFileBuffers(handle_)) return FileFault::none;
    return writeFault(GetLastError());
  }

  FileFault close() override {
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (handle == INVALID_HANDLE_VALUE || CloseHandle(handle)) return FileFault::none;
    return lastFault();
  }

 private:
  FileFault writeFault(DWORD error) const {
    if (error == ERROR_ACCESS_DENIED && onReadOnlyVolume(handle_)) return FileFault::writeProtected;
    return faultFromWin32Error(error);
  }

  HANDLE handle_;
};

DWORD desiredAccess(FileAccess access) {
  switch (access) {
    case FileAccess::readWrite: return GENERIC_READ | GENERIC_WRITE;
    case FileAccess::writeOnly: return GENERIC_WRITE;
    case FileAccess::readOnly: return GENERIC_READ;
  }
  return GENERIC_READ;
}

}  // namespace

FileFault faultFromWin32Error(DWORD error) {
  if (error == ERROR_SUCCESS) return FileFault::none;
  for (const ErrorFault& known : errorFaults) {
    if (known.error == error) return known.fault;
  }
  return FileFault::other;
}

std::wstring systemName(std::string_view bytes) {
  std::wstring name;
  name.reserve(bytes.size());
  for (const char byte : bytes) {
    name += static_cast<wchar_t>(cp437ToUtf16(static_cast<unsigned char>(byte)));
  }
  return name;
}

std::optional<std::string> programName(std::wstring_view name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (const wchar_t character : name) {
    const auto byte = utf16ToCp437(static_cast<char16_t>(character));
    if (!byte || *byte == 0) return std::nullopt;
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

std::optional<std::string> dosName(std::wstring_view name, std::wstring_view shortName) {
  for (const std::wstring_view candidate : {name, shortName}) {
    if (candidate.empty()) continue;
    auto bytes = programName(candidate);
    if (bytes && isValidShortName(raiseToCapitals(*bytes))) return bytes;
  }
  return std::nullopt;
}

char Win32FileSystem::currentDrive() {
  std::array<wchar_t, MAX_PATH + 1> directory{};
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data());
  // A longer directory still starts with its drive, which is all that is read.
  if (length < 2 || directory[1] != L':' || directory[0] > 0x7F) return '\0';
  return driveLetter(static_cast<char>(directory[0]));
}

bool Win32FileSystem::driveExists(char letter) {
  const char drive = driveLetter(letter);
  if (drive == '\0') return false;
  const std::wstring root = {static_cast<wchar_t>(drive), L':', L'\\'};
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  ULARGE_INTEGER free{};
  return GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free) != 0;
}

std::optional<std::vector<std::string>> Win32FileSystem::currentDirectory(char letter) {
  const char drive = driveLetter(letter);
  if (drive == '\0') return std::nullopt;
  const std::wstring driveOnly = {static_cast<wchar_t>(drive), L':'};
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(driveOnly.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);  // the size asked for, its terminating zero included
  }
  // "X:\" and the directory, as the system keeps it.
  if (full.size() < 3 || (full[0] & ~0x20) != drive || full[1] != L':' || full[2] != L'\\') {
    return std::nullopt;
  }
  std::vector<std::string> components;
  std::size_t start = 3;
  while (start < full.size()) {
    std::size_t end = full.find(L'\\', start);
    if (end == std::wstring::npos) end = full.size();
    if (end > start) {
      // A name the code page cannot hold cannot be handed on.
      auto component = programName(std::wstring_view(full).substr(start, end - start));
      if (!component) return std::nullopt;
      components.push_back(std::move(*component));
    }
    start = end + 1;
  }
  return components;
}

ResolvedEntry Win32FileSystem::resolve(const FullPath& path) {
  const char drive = driveLetter(path.drive);
  if (drive == '\0') return {EntryKind::noDirectory, {}};
  std::string real = {drive, ':', '\\'};
  for (std::size_t i = 0; i < path.directories.size(); ++i) {
    const std::string& component = path.directories[i];
    if (i < path.fromCurrentDirectory) {
      // The current directory's own names, as the system gave them.
      real = joinPath(real, component);
      if (i + 1 == path.fromCurrentDirectory && !isDirectoryPath(real)) {
        return {EntryKind::noDirectory, {}};
      }
      continue;
    }
    if (component.empty() || isPattern(component)) return {EntryKind::noDirectory, {}};
    const auto found = findEntry(real, component, EntryKind::directory, false);
    if (!found) return {EntryKind::noDirectory, {}};
    real = joinPath(real, found->dosName);
  }
  if (path.fileName.empty()) return {EntryKind::directory, real};
  const auto found = findEntry(real, path.fileName, EntryKind::ordinaryFile, true);
  // A missing file would be created under the name the rules made.
  if (!found) return {EntryKind::missing, joinPath(real, path.fileName)};
  return {found->kind, joinPath(real, found->dosName)};
}

OpenResult Win32FileSystem::openFile(const ResolvedEntry& entry, FileAccess access) {
  switch (entry.kind) {
    case EntryKind::ordinaryFile: break;
    case EntryKind::missing: return {nullptr, FileFault::notFound};
    case EntryKind::noDirectory: return {nullptr, FileFault::pathNotFound};
    case EntryKind::directory:
    case EntryKind::other: return {nullptr, FileFault::other};
  }
  const std::wstring path = systemName(entry.systemPath);
  if (access != FileAccess::readOnly) {
    // The read-only attribute refuses writing to everyone; the system itself
    // lets some users past it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {nullptr, lastFault()};
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return {nullptr, FileFault::accessDenied};
  }
  const HANDLE handle = CreateFileW(path.c_str(), desiredAccess(access), shareWithOthers, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, lastFault()};
  auto file = std::make_unique<Win32OpenFile>(handle);
  // A FIFO listed as a file, or a device name, opens as something else; and
  // what was opened is checked itself, in case the entry was replaced since
  // it was resolved.
  if (GetFileType(handle) != FILE_TYPE_DISK) return {nullptr, FileFault::other};
  BY_HANDLE_FILE_INFORMATION opened{};
  if (!GetFileInformationByHandle(handle, &opened) ||
      (opened.dwFileAttributes & (notOrdinary & ~FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return {nullptr, FileFault::other};
  }
  return {std::move(file), FileFault::none};
}

FileFault Win32FileSystem::createFile(ResolvedEntry& entry) {
  if (entry.kind == EntryKind::noDirectory) return FileFault::pathNotFound;
  if (entry.kind != EntryKind::missing) return FileFault::other;
  const HANDLE handle =
      CreateFileW(systemName(entry.systemPath).c_str(), GENERIC_WRITE, shareWithOthers, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  // An entry of that name that is there already (ERROR_FILE_EXISTS) is `other`.
  if (handle == INVALID_HANDLE_VALUE) return lastFault();
  CloseHandle(handle);
  entry.kind = EntryKind::ordinaryFile;
  return FileFault::none;
}

}  // namespace talliros
