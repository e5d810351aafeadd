#include "platform/win32/file_system.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/cp437.h"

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
    ErrorFault{ERROR_IO_DEVICE, FileFault::ioError},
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

// The prefix that makes the system take a full path as it is: no device
// name, trailing dot or blank is read into it.
constexpr std::string_view literalPathPrefix = "\\\\?\\";

// A kept path with a component appended, already in the system's form.
std::string appendKept(const std::string& directory, std::string_view kept) {
  std::string path = directory;
  if (path.back() != '\\') path += '\\';
  path += kept;
  return path;
}

// A kept path with a name of the program (code page 437 bytes) appended.
std::string joinPath(const std::string& directory, std::string_view name) {
  return appendKept(directory, keptSystemText(systemName(name)));
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether the entry opens as a file on a disk. Its attributes do not say:
// a FIFO is listed as an ordinary file (under Wine), and a device name opens
// a device. The handle asks for no access, so the open neither waits nor
// touches the file's contents. An open refused for another reason than a
// failing disk is left to the open of the data file to tell.
Lookup<bool> opensAsDiskFile(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const FileFault fault = lastFault();
    if (isDiskFailure(fault)) return {std::nullopt, fault};
    return {true};
  }
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return {disk};
}

// The names of an entry as the system gives them; a name the code page
// cannot hold is left empty.
EntryNames namesOf(std::wstring_view name, std::wstring_view shortName) {
  EntryNames names;
  names.name = programName(name).value_or("");
  if (!shortName.empty()) names.shortName = programName(shortName).value_or("");
  return names;
}

// Which real directory a path leads to: its volume and its index there.
// The handle asks for no access and only reads the directory's record.
Lookup<std::optional<FileIdentity>> directoryIdentity(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const FileFault fault = lastFault();
    if (isDiskFailure(fault)) return {std::nullopt, fault};
    return {std::optional<FileIdentity>{}};  // a directory all the same, not told apart
  }
  BY_HANDLE_FILE_INFORMATION information{};
  std::optional<FileIdentity> identity;
  if (GetFileInformationByHandle(handle, &information)) {
    identity = FileIdentity{
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  }
  CloseHandle(handle);
  return {identity};
}

// An entry of `directory` by its attributes and its names as the system
// gives them.
Lookup<DirectoryEntry> entryOf(const std::string& directory, DWORD attributes,
                               std::wstring_view name, std::wstring_view shortName) {
  DirectoryEntry entry;
  entry.names = namesOf(name, shortName);
  entry.hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    entry.type = FileType::directory;
    const Lookup<std::optional<FileIdentity>> identity =
        directoryIdentity(systemTextOf(appendKept(directory, keptSystemText(name))));
    if (!identity.value) return {std::nullopt, identity.fault};
    entry.identity = *identity.value;
  } else if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    entry.type = FileType::other;
  } else {
    // By its own name, which the literal path form reaches whatever it holds.
    const Lookup<bool> disk =
        opensAsDiskFile(systemTextOf(appendKept(directory, keptSystemText(name))));
    if (!disk.value) return {std::nullopt, disk.fault};
    entry.type = *disk.value ? FileType::regular : FileType::other;
  }
  return {std::move(entry)};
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

  // Each request carries its offset (a synchronous handle moves its pointer
  // there and transfers at once), so that a read or write is one request.
  TransferResult readAt(std::int64_t offset, std::span<std::uint8_t> bytes) override {
    OVERLAPPED at = overlappedAt(offset);
    DWORD got = 0;
    if (ReadFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &got, &at)) {
      return {static_cast<int>(got), FileFault::none};
    }
    if (GetLastError() == ERROR_HANDLE_EOF) return {0, FileFault::none};
    return {0, lastFault()};
  }

  TransferResult writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
    OVERLAPPED at = overlappedAt(offset);
    DWORD written = 0;
    if (WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at)) {
      return {static_cast<int>(written), FileFault::none};
    }
    return {0, writeFault(GetLastError())};
  }

  FileFault cutTo(std::int64_t length) override {
    LARGE_INTEGER distance{};
    distance.QuadPart = length;
    if (!SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
      return writeFault(GetLastError());
    }
    return FileFault::none;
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
  static OVERLAPPED overlappedAt(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return at;
  }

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

std::string keptSystemText(std::wstring_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = static_cast<char16_t>(text[i]);
    if (isHighSurrogate(code) && i + 1 < text.size() &&
        isLowSurrogate(static_cast<char16_t>(text[i + 1]))) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    }
    appendUtf8(kept, code);
  }
  return kept;
}

std::wstring systemTextOf(std::string_view kept) {
  std::wstring text;
  text.reserve(kept.size());
  for (std::size_t i = 0; i < kept.size();) {
    const auto lead = static_cast<unsigned char>(kept[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < kept.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(kept[i + k]) & 0x3F);
    }
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      text += static_cast<wchar_t>(0xD800 + (code >> 10));
      text += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      text += static_cast<wchar_t>(code);
    }
  }
  return text;
}

bool sameFileName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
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

char Win32FileSystem::currentDrive() {
  std::array<wchar_t, MAX_PATH + 1> directory{};
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data());
  // A longer directory still starts with its drive, which is all that is read.
  if (length < 2 || directory[1] != L':' || directory[0] > 0x7F) return '\0';
  return driveLetter(static_cast<char>(directory[0]));
}

FileFault Win32FileSystem::askDrive(char letter) {
  const char drive = driveLetter(letter);
  if (drive == '\0') return FileFault::noDevice;
  const std::wstring root = systemTextOf(*rootDirectory(drive));
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  ULARGE_INTEGER free{};
  if (GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return FileFault::none;
  // A drive without its disk (ERROR_NOT_READY) is a drive all the same.
  const FileFault fault = lastFault();
  return isDiskFailure(fault) ? fault : FileFault::noDevice;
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
    // The system's own names, whatever characters they hold.
    if (end > start) components.push_back(keptSystemText(full.substr(start, end - start)));
    start = end + 1;
  }
  return components;
}

std::size_t Win32FileSystem::lengthAsGiven(std::string_view component) {
  // The system counts its names in UTF-16 units.
  return systemTextOf(component).size();
}

std::optional<std::string> Win32FileSystem::rootDirectory(char letter) {
  const char drive = driveLetter(letter);
  if (drive == '\0') return std::nullopt;
  return std::string(literalPathPrefix) + std::string{drive, ':', '\\'};
}

std::string Win32FileSystem::pathInside(const std::string& directory, std::string_view name) {
  return joinPath(directory, name);
}

Lookup<DirectoryEntry> Win32FileSystem::entryNamed(const std::string& directory,
                                                   std::string_view name) {
  // No entry's name holds these, and the search would read some as its
  // own wildcards.
  if (name.empty() || name.find_first_of("*?<>\"\\/") != std::string_view::npos) {
    return {std::nullopt, FileFault::notFound};
  }
  const std::wstring path = systemTextOf(joinPath(directory, name));
  // The search for one name gives the entry's own names; in a directory
  // that may be entered but not listed it is refused, and the entry is
  // reached by the name asked for, as the system finds it.
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return entryOf(directory, found.dwFileAttributes, found.cFileName, found.cAlternateFileName);
  }
  if (const FileFault fault = lastFault(); isDiskFailure(fault)) return {std::nullopt, fault};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {std::nullopt, lastFault()};
  return entryOf(directory, attributes, systemName(name), {});
}

Lookup<std::string> Win32FileSystem::currentDirectoryInside(const std::string& directory,
                                                            std::string_view component) {
  std::string path = appendKept(directory, component);
  const DWORD attributes = GetFileAttributesW(systemTextOf(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {std::nullopt, lastFault()};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {std::nullopt, FileFault::notFound};
  return {std::move(path)};
}

std::optional<bool> Win32FileSystem::comparesAsSame(std::string_view wanted,
                                                    std::string_view realName) {
  return sameFileName(systemName(wanted), systemName(realName));
}

// The listing is the system's whole one ("*"): its own wildcard matching,
// which also takes long names, never chooses.
Lookup<std::vector<EntryNames>> Win32FileSystem::entriesOf(const std::string& directory) {
  std::vector<EntryNames> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(systemTextOf(joinPath(directory, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return {std::move(entries)};
    return {std::nullopt, lastFault()};
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(namesOf(name, found.cAlternateFileName));
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return {std::nullopt, faultFromWin32Error(error)};
  return {std::move(entries)};
}

OpenResult Win32FileSystem::openFile(const std::string& path, FileAccess access) {
  const std::wstring systemPath = systemTextOf(path);
  // OPEN_EXISTING: a file gone since it was found is not made anew, and the
  // system tells a missing file from a missing folder.
  if (access != FileAccess::readOnly) {
    // The read-only attribute refuses writing to everyone; the system itself
    // lets some users past it.
    const DWORD attributes = GetFileAttributesW(systemPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {nullptr, lastFault()};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {nullptr, FileFault::other};
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return {nullptr, FileFault::accessDenied};
  }
  const HANDLE handle = CreateFileW(systemPath.c_str(), desiredAccess(access), shareWithOthers,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder is refused as no file, not as a file that may not be opened.
    const DWORD attributes = GetFileAttributesW(systemPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return {nullptr, FileFault::other};
    }
    return {nullptr, faultFromWin32Error(error)};
  }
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
  const std::int64_t length = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(opened.nFileSizeHigh) << 32) | opened.nFileSizeLow);
  return {std::move(file), FileFault::none, length};
}

}  // namespace talliros
