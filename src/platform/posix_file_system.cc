/*
 * Maps paths with a drive letter onto the tree below the POSIX root and turns the outcome of
 * system calls into FileFault values. A full path is split into components, and each directory is
 * resolved in turn to an entry that exists before the file name itself is looked at. Opening
 * yields a bare descriptor that seeking, reading, writing and closing take; nothing here records
 * it, so the caller must close it. Errors travel through errno, which has to be read before
 * another call can change it.
 */
#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/name_match.h"

namespace talliros {
namespace {

// Compared exactly, so a lower-case letter names no drive here.
constexpr char systemDrive = 'C';

// Both members are views into the path given to splitFullPath and must not outlive its characters.
struct SplitPath {
  std::vector<std::string_view> directories;
  std::string_view fileName;
};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\DATA\RADIO.B90" into its directories and its file-name part.
SplitPath splitFullPath(std::string_view fullPath) {
  SplitPath split;
  // The first two characters are dropped unchecked, so the drive letter must be judged elsewhere.
  // A shorter path leaves no directories and an empty file name.
  std::string_view rest = fullPath.size() >= 2 ? fullPath.substr(2) : std::string_view{};
  if (!rest.empty() && isSeparator(rest.front())) rest.remove_prefix(1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // With "DATA\RADIO.B90" left, the separator at index 4 yields "DATA" and moves start to 5,
    // leaving "RADIO.B90" as the file name. A doubled separator yields an empty component, and a
    // trailing one an empty file name.
    if (isSeparator(rest[i])) {
      split.directories.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  split.fileName = rest.substr(start);
  return split;
}

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  // The root already ends in a slash: "/" and "DATA" give "/DATA", not "//DATA".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The names a directory holds; empty when it cannot be read.
std::vector<std::string> listDirectory(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name = entry->d_name;
    // The name is copied because the next readdir may overwrite the entry.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(stream);
  return names;
}

// The real name in the directory that the component stands for.
std::optional<std::string> findEntry(const std::string& directory, std::string_view component) {
  struct stat status {};
  const std::string exact = joinPath(directory, component);
  // An exact spelling wins over any other candidate and saves listing the directory. lstat does
  // not follow links, so a dangling link still counts as an entry.
  if (lstat(exact.c_str(), &status) == 0) return std::string(component);
  return chooseEntry(component, listDirectory(directory));
}

// The real directory that the directory components lead to.
std::optional<std::string> resolveDirectories(const std::vector<std::string_view>& components) {
  std::string real = "/";
  for (std::string_view component : components) {
    // An empty component would otherwise pass as the directory itself, since joining "/DATA" with
    // "" gives "/DATA/", which exists.
    if (component.empty() || isPattern(component)) return std::nullopt;
    const auto name = findEntry(real, component);
    if (!name) return std::nullopt;
    real = joinPath(real, *name);
    struct stat status {};
    // stat follows links, so a link to a directory can be walked through, while a plain file or a
    // dangling link ends the walk.
    if (stat(real.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  }
  return real;
}

// Neither hidden nor anything but a regular file once links are followed.
bool isOrdinaryFile(const std::string& directory, const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  struct stat status {};
  return stat(joinPath(directory, name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A regular file without its owner's write bit is marked read-only.
bool isMarkedReadOnly(const std::string& path) {
  struct stat status {};
  // A missing file counts as unmarked, which leaves it to the open that follows to report the real
  // error.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & S_IWUSR) == 0;
}

int openFlags(FileAccess access) {
  switch (access) {
    case FileAccess::readWrite: return O_RDWR;
    case FileAccess::writeOnly: return O_WRONLY;
    case FileAccess::readOnly: return O_RDONLY;
  }
  return O_RDONLY;
}

}  // namespace

// Reading from a descriptor opened for writing only fails with EBADF, which is why that stands
// among the access denials; writeByte handles its own EBADF before coming here.
FileFault faultFromErrno(int error) {
  switch (error) {
    case 0: return FileFault::none;
    case ENOENT: return FileFault::notFound;
    case ENOTDIR: return FileFault::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF: return FileFault::accessDenied;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN: return FileFault::sharingOrLock;
    case EROFS: return FileFault::writeProtected;
    case EMFILE:
    case ENFILE: return FileFault::noFreeHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileFault::diskFull;  // the file size limit is a full disk to the program
    case EIO: return FileFault::ioError;
    case ENXIO:
    case ENODEV: return FileFault::noDevice;
    case ENOMEDIUM: return FileFault::noMedium;
    case EMEDIUMTYPE: return FileFault::wrongMedium;
    default: return FileFault::other;
  }
}

bool PosixFileSystem::driveExists(char letter) {
  struct statvfs space {};
  return letter == systemDrive && statvfs("/", &space) == 0;
}

std::optional<std::string> PosixFileSystem::currentDirectory(char letter) {
  if (letter != systemDrive) return std::nullopt;
  std::vector<char> buffer(4096);
  // Only a path too long for the buffer is tried again, with sizes doubling from 4096 up to 65536;
  // any other error gives up at once.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() >= 65536) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  std::string directory = buffer.data();
  if (directory.empty() || directory.front() != '/') return std::nullopt;
  // The result carries neither drive nor leading separator: "/home/data" becomes "home\data", and
  // the root becomes an empty string.
  directory.erase(0, 1);
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  return directory;
}

bool PosixFileSystem::ordinaryFileMatches(std::string_view fullPath) {
  const SplitPath split = splitFullPath(fullPath);
  const auto directory = resolveDirectories(split.directories);
  if (!directory || split.fileName.empty()) return false;
  const bool pattern = isPattern(split.fileName);
  for (const std::string& name : listDirectory(*directory)) {
    const std::string capitals = raiseToCapitals(name);
    const bool matches =
        pattern ? isValidShortName(capitals) && matchesShortPattern(split.fileName, capitals)
                : capitals == split.fileName;
    // The file's status is asked for only once its name matches. A hidden file or a directory that
    // matches does not end the search.
    if (matches && isOrdinaryFile(*directory, name)) return true;
  }
  return false;
}

OpenResult PosixFileSystem::openFile(std::string_view fullPath, FileAccess access) {
  const SplitPath split = splitFullPath(fullPath);
  const auto directory = resolveDirectories(split.directories);
  if (!directory) return {-1, FileFault::pathNotFound};
  if (split.fileName.empty()) return {-1, FileFault::other};
  const auto name = findEntry(*directory, split.fileName);
  // When no entry is found the given name is used, so that open itself fails and supplies the
  // fault.
  const std::string path = joinPath(*directory, name ? *name : std::string(split.fileName));
  // A read-only mark refuses writing to every user, the superuser too.
  if (access != FileAccess::readOnly && isMarkedReadOnly(path)) {
    return {-1, FileFault::accessDenied};
  }
  const int fd = ::open(path.c_str(), openFlags(access) | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {-1, faultFromErrno(errno)};
  return {fd, FileFault::none};
}

FileFault PosixFileSystem::createFile(std::string_view fullPath) {
  const SplitPath split = splitFullPath(fullPath);
  const auto directory = resolveDirectories(split.directories);
  if (!directory) return FileFault::pathNotFound;
  if (split.fileName.empty()) return FileFault::other;
  const std::string path = joinPath(*directory, split.fileName);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  // O_EXCL makes open fail on a name that already exists; that counts as success, and the existing
  // contents stay untouched.
  if (fd < 0) return errno == EEXIST ? FileFault::none : faultFromErrno(errno);
  ::close(fd);
  return FileFault::none;
}

FileFault PosixFileSystem::seekTo(FileHandle handle, std::int64_t offset) {
  if (lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return faultFromErrno(errno);
  return FileFault::none;
}

ReadResult PosixFileSystem::readByte(FileHandle handle) {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = ::read(handle, &byte, 1);
    // At end of file the count is 0 with no fault, so callers must look at the count: a byte of 0
    // may also be real data.
    if (got >= 0) return {static_cast<int>(got), byte, FileFault::none};
    if (errno != EINTR) return {0, 0, faultFromErrno(errno)};
  }
}

WriteResult PosixFileSystem::writeByte(FileHandle handle, std::uint8_t value) {
  for (;;) {
    const ssize_t written = ::write(handle, &value, 1);
    if (written >= 0) return {static_cast<int>(written), FileFault::none};
    if (errno == EINTR) continue;
    if (errno == EBADF) {
      // Opened for reading only: on a read-only file system that is the
      // write-protected medium, otherwise the file's own mark.
      struct statvfs space {};
      const bool readOnlyMedium = fstatvfs(handle, &space) == 0 && (space.f_flag & ST_RDONLY) != 0;
      return {0, readOnlyMedium ? FileFault::writeProtected : FileFault::accessDenied};
    }
    return {0, faultFromErrno(errno)};
  }
}

FileFault PosixFileSystem::closeFile(FileHandle handle) {
  // An interrupted close is not repeated: on Linux the descriptor is already released, and its
  // number may by then belong to another file.
  if (::close(handle) == 0 || errno == EINTR) return FileFault::none;
  return faultFromErrno(errno);
}

}  // namespace talliros
