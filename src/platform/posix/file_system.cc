#include "platform/posix/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

namespace talliros {
namespace {

constexpr char systemDrive = 'C';

// The system's reason for a refusal, in the program's terms.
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
    case EAGAIN: return FileFault::sharingOrLock;  // EWOULDBLOCK: a lease or lock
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

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// What an entry is once symbolic links are followed, and for a directory
// which one it is. A link that leads nowhere (or round in a loop) is an
// entry all the same, of another kind; notFound when there is no entry, and
// the system's fault when it cannot tell (a failing disk among them).
struct Followed {
  FileType type;
  std::optional<FileIdentity> identity;
};

Lookup<Followed> followLinks(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    const int error = errno;
    if (error != ENOENT && error != ELOOP) return {std::nullopt, faultFromErrno(error)};
    struct stat own {};
    if (lstat(path.c_str(), &own) != 0) return {std::nullopt, faultFromErrno(errno)};
    return {Followed{FileType::other, std::nullopt}};
  }
  if (S_ISREG(status.st_mode)) return {Followed{FileType::regular, std::nullopt}};
  if (S_ISDIR(status.st_mode)) {
    const FileIdentity identity{static_cast<std::uint64_t>(status.st_dev),
                                static_cast<std::uint64_t>(status.st_ino)};
    return {Followed{FileType::directory, identity}};
  }
  return {Followed{FileType::other, std::nullopt}};
}

// Whether the directory that would hold the entry at `path` is there: the
// open's ENOENT is the same for a missing file and a missing directory.
bool directoryOfPathIsThere(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  struct stat status {};
  return slash != std::string::npos && stat(directory.c_str(), &status) == 0 &&
         S_ISDIR(status.st_mode);
}

// The process's limit on the length of a file it writes (RLIMIT_FSIZE).
std::int64_t lengthLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(noLengthLimit)) {
    return noLengthLimit;
  }
  return static_cast<std::int64_t>(limit.rlim_cur);
}

int openFlags(FileAccess access) {
  switch (access) {
    case FileAccess::readWrite: return O_RDWR;
    case FileAccess::writeOnly: return O_WRONLY;
    case FileAccess::readOnly: return O_RDONLY;
  }
  return O_RDONLY;
}

// An open that never waits: a FIFO, a lease held by another program or any
// other open that would block is refused at once. A signal (the break key)
// arriving meanwhile is taken at the program's next step.
int openWithoutWaiting(const std::string& path, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// What the open got must be a regular file, and one marked read-only is
// not granted for writing to anyone, the superuser included. Reads and
// writes of the data file wait as the system makes them. Gives the file's
// length.
FileFault checkOpened(int fd, FileAccess access, std::int64_t& length) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return faultFromErrno(errno);
  if (!S_ISREG(status.st_mode)) return FileFault::other;
  length = status.st_size;
  if (access != FileAccess::readOnly && (status.st_mode & S_IWUSR) == 0) {
    return FileFault::accessDenied;
  }
  // The open set no status flag but O_NONBLOCK, so clearing them all
  // clears that one alone (the access mode is no status flag).
  if (fcntl(fd, F_SETFL, 0) < 0) return faultFromErrno(errno);
  return FileFault::none;
}

class PosixOpenFile final : public OpenFile {
 public:
  explicit PosixOpenFile(int fd) : fd_(fd) {}
  ~PosixOpenFile() override { closeHandle(); }
  PosixOpenFile(const PosixOpenFile&) = delete;
  PosixOpenFile& operator=(const PosixOpenFile&) = delete;

  TransferResult readAt(std::int64_t offset, std::span<std::uint8_t> bytes) override {
    if (!fitsOffset(offset)) return {0, FileFault::other};
    for (;;) {
      const ssize_t got = ::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (got >= 0) return {static_cast<int>(got), FileFault::none};
      if (errno != EINTR) return {0, faultFromErrno(errno)};
    }
  }

  TransferResult writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
    if (!fitsOffset(offset)) return {0, FileFault::other};
    for (;;) {
      const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (written >= 0) return {static_cast<int>(written), FileFault::none};
      if (errno == EINTR) continue;
      if (errno == EBADF && fd_ >= 0) {
        // Opened for reading only: on a read-only file system that is the
        // write-protected medium, otherwise the file's own mark.
        struct statvfs space {};
        const bool readOnlyMedium = fstatvfs(fd_, &space) == 0 && (space.f_flag & ST_RDONLY) != 0;
        return {0, readOnlyMedium ? FileFault::writeProtected : FileFault::accessDenied};
      }
      return {0, faultFromErrno(errno)};
    }
  }

  FileFault cutTo(std::int64_t length) override {
    if (!fitsOffset(length)) return FileFault::other;
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      if (errno != EINTR) return faultFromErrno(errno);
    }
    return FileFault::none;
  }

  // The file's data and what is needed to read it back (its length); the
  // times of the entry may follow later.
  FileFault flushToMedium() override {
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) return faultFromErrno(errno);
    }
    return FileFault::none;
  }

  FileFault close() override { return closeHandle(); }

 private:
  FileFault closeHandle() {
    if (fd_ < 0) return FileFault::none;
    const int fd = fd_;
    fd_ = -1;
    // After EINTR the descriptor is closed all the same.
    if (::close(fd) == 0 || errno == EINTR) return FileFault::none;
    return faultFromErrno(errno);
  }

  static bool fitsOffset(std::int64_t offset) {
    return offset >= 0 && offset <= std::numeric_limits<off_t>::max();
  }

  int fd_;
};

}  // namespace

// The one drive, C, whose root is "/".
char PosixFileSystem::currentDrive() { return systemDrive; }

// Any failure to tell the root's free space is no such drive.
FileFault PosixFileSystem::askDrive(char letter) {
  struct statvfs space {};
  return letter == systemDrive && statvfs("/", &space) == 0 ? FileFault::none : FileFault::noDevice;
}

std::optional<std::vector<std::string>> PosixFileSystem::currentDirectory(char letter) {
  if (letter != systemDrive) return std::nullopt;
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() >= 65536) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  const std::string_view directory = buffer.data();
  if (directory.empty() || directory.front() != '/') return std::nullopt;
  // Split at "/" only: every other byte, "\" too, belongs to a name.
  std::vector<std::string> components;
  std::size_t start = 1;
  while (start < directory.size()) {
    std::size_t end = directory.find('/', start);
    if (end == std::string_view::npos) end = directory.size();
    if (end > start) components.emplace_back(directory.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::optional<std::string> PosixFileSystem::rootDirectory(char letter) {
  if (letter != systemDrive) return std::nullopt;
  return "/";
}

std::string PosixFileSystem::pathInside(const std::string& directory, std::string_view name) {
  return joinPath(directory, name);
}

// A name that begins with "." is hidden.
Lookup<DirectoryEntry> PosixFileSystem::entryNamed(const std::string& directory,
                                                   std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) {
    return {std::nullopt, FileFault::notFound};
  }
  const Lookup<Followed> found = followLinks(joinPath(directory, name));
  if (!found.value) return {std::nullopt, found.fault};
  return {DirectoryEntry{
      found.value->type, name.front() == '.', {std::string(name), {}}, found.value->identity}};
}

// A directory may be searchable without being readable: its entries are
// then reached by name only.
Lookup<std::vector<EntryNames>> PosixFileSystem::entriesOf(const std::string& directory) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return {std::nullopt, faultFromErrno(errno)};
  std::vector<EntryNames> entries;
  for (;;) {
    errno = 0;
    const dirent* listed = readdir(stream);
    if (listed == nullptr) break;
    const std::string_view name = listed->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), {}});
  }
  const int error = errno;
  closedir(stream);
  if (error != 0) return {std::nullopt, faultFromErrno(error)};
  return {std::move(entries)};
}

OpenResult PosixFileSystem::openFile(const std::string& path, FileAccess access) {
  const int fd = openWithoutWaiting(path, openFlags(access));
  if (fd < 0) {
    const int error = errno;
    // Refused because something other than a regular file has taken the
    // file's place (a FIFO without a reader, a socket, a directory).
    const Lookup<Followed> now = followLinks(path);
    if (now.value && now.value->type != FileType::regular) return {nullptr, FileFault::other};
    if (error == ENOENT && !directoryOfPathIsThere(path)) return {nullptr, FileFault::pathNotFound};
    return {nullptr, faultFromErrno(error)};
  }
  std::int64_t length = 0;
  if (const FileFault fault = checkOpened(fd, access, length); fault != FileFault::none) {
    ::close(fd);
    return {nullptr, fault};
  }
  return {std::make_unique<PosixOpenFile>(fd), FileFault::none, length, lengthLimit()};
}

}  // namespace talliros
