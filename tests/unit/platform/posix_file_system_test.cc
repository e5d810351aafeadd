// The disk model on the real file system, in a scratch directory: drive C,
// the current directory, case-insensitive lookup for open and create, the
// read-only mark, and how the system's reasons become faults.

#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/faulty_file_system.h"

namespace talliros {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // The full path of a name in the scratch directory, the way the name rules
  // write it: "C:\tmp\tlAbC123\NAME".
  std::string fullPath(const std::string& name) const {
    std::string path = "C:" + scratch.path() + "\\" + name;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }

  std::string readAll(FileHandle handle) {
    std::string bytes;
    for (;;) {
      const ReadResult read = disk.readByte(handle);
      EXPECT_EQ(read.fault, FileFault::none);
      if (read.count == 0) return bytes;
      bytes += static_cast<char>(read.value);
    }
  }

  fakes::ScratchDirectory scratch;
  PosixFileSystem disk;
};

TEST_F(PosixFileSystemTest, DriveCIsTheRootAndItsDirectoryTheWorkingOne) {
  EXPECT_TRUE(disk.driveExists('C'));
  EXPECT_FALSE(disk.driveExists('D'));
  EXPECT_FALSE(disk.driveExists('A'));

  std::string expected = scratch.path().substr(1);
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(disk.currentDirectory('C'), expected);
  EXPECT_EQ(disk.currentDirectory('D'), std::nullopt);

  fs::current_path("/");
  EXPECT_EQ(disk.currentDirectory('C'), "");
}

TEST_F(PosixFileSystemTest, OpensTheRealFileWhateverItsCase) {
  fs::create_directory(scratch.path() + "/Data");
  scratch.write("Data/radio.b90", "abc");
  const OpenResult opened = disk.openFile(fullPath("DATA\\RADIO.B90"), FileAccess::readWrite);
  ASSERT_EQ(opened.fault, FileFault::none);
  EXPECT_EQ(readAll(opened.handle), "abc");
  EXPECT_EQ(disk.seekTo(opened.handle, 5), FileFault::none);
  EXPECT_EQ(disk.writeByte(opened.handle, 'z').count, 1);
  EXPECT_EQ(disk.closeFile(opened.handle), FileFault::none);
  EXPECT_EQ(scratch.read("Data/radio.b90"), std::string("abc\0\0z", 6));
  EXPECT_EQ(fs::directory_iterator(scratch.path() + "/Data")->path().filename(), "radio.b90");

  // When several real names match, the exact one wins.
  scratch.write("Data/RADIO.B90", "exact");
  const OpenResult exact = disk.openFile(fullPath("DATA/RADIO.B90"), FileAccess::readOnly);
  ASSERT_EQ(exact.fault, FileFault::none);
  EXPECT_EQ(readAll(exact.handle), "exact");
  disk.closeFile(exact.handle);
}

TEST_F(PosixFileSystemTest, CreatesTheNameAsGivenInTheResolvedDirectory) {
  fs::create_directory(scratch.path() + "/Data");
  EXPECT_EQ(disk.createFile(fullPath("DATA\\NEW.B90")), FileFault::none);
  EXPECT_EQ(scratch.read("Data/NEW.B90"), "");
  // An existing file is left as it is.
  scratch.write("Data/NEW.B90", "kept");
  EXPECT_EQ(disk.createFile(fullPath("DATA\\NEW.B90")), FileFault::none);
  EXPECT_EQ(scratch.read("Data/NEW.B90"), "kept");

  EXPECT_EQ(disk.createFile(fullPath("NODIR\\NEW.B90")), FileFault::pathNotFound);
  EXPECT_EQ(disk.createFile(fullPath("D*TA\\NEW.B90")), FileFault::pathNotFound);
}

TEST_F(PosixFileSystemTest, RefusesWhatCannotBeOpened) {
  fs::create_directory(scratch.path() + "/Data");
  EXPECT_EQ(disk.openFile(fullPath("MISSING.B90"), FileAccess::readWrite).fault,
            FileFault::notFound);
  EXPECT_EQ(disk.openFile(fullPath("NODIR\\X.B90"), FileAccess::readWrite).fault,
            FileFault::pathNotFound);
  EXPECT_EQ(disk.openFile(fullPath("DATA"), FileAccess::readWrite).fault, FileFault::accessDenied);
  scratch.write("plain", "p");
  EXPECT_EQ(disk.openFile(fullPath("PLAIN\\X.B90"), FileAccess::readWrite).fault,
            FileFault::pathNotFound);
  EXPECT_EQ(disk.closeFile(-1), FileFault::accessDenied);
}

TEST_F(PosixFileSystemTest, AFileWithoutItsOwnersWriteBitOpensForReadingOnly) {
  scratch.write("locked.b90", "xyz");
  fs::permissions(scratch.path() + "/locked.b90", fs::perms(0444));
  // Refused for writing to every user, the superuser too.
  EXPECT_EQ(disk.openFile(fullPath("LOCKED.B90"), FileAccess::readWrite).fault,
            FileFault::accessDenied);
  EXPECT_EQ(disk.openFile(fullPath("LOCKED.B90"), FileAccess::writeOnly).fault,
            FileFault::accessDenied);
  const OpenResult opened = disk.openFile(fullPath("LOCKED.B90"), FileAccess::readOnly);
  ASSERT_EQ(opened.fault, FileFault::none);
  EXPECT_EQ(readAll(opened.handle), "xyz");
  const WriteResult written = disk.writeByte(opened.handle, 'a');
  EXPECT_EQ(written.count, 0);
  EXPECT_EQ(written.fault, FileFault::accessDenied);
  EXPECT_EQ(disk.closeFile(opened.handle), FileFault::none);
  EXPECT_EQ(scratch.read("locked.b90"), "xyz");

  // Only the owner's bit counts.
  scratch.write("group.b90", "g");
  fs::permissions(scratch.path() + "/group.b90", fs::perms(0644));
  const OpenResult writable = disk.openFile(fullPath("GROUP.B90"), FileAccess::readWrite);
  EXPECT_EQ(writable.fault, FileFault::none);
  disk.closeFile(writable.handle);
}

TEST(FaultFromErrno, NamesTheProgramsReasons) {
  const struct {
    int error;
    FileFault fault;
  } rows[] = {
      {0, FileFault::none},
      {ENOENT, FileFault::notFound},
      {ENOTDIR, FileFault::pathNotFound},
      {EACCES, FileFault::accessDenied},
      {EPERM, FileFault::accessDenied},
      {EISDIR, FileFault::accessDenied},
      {ETXTBSY, FileFault::sharingOrLock},
      {EBUSY, FileFault::sharingOrLock},
      {EAGAIN, FileFault::sharingOrLock},
      {EWOULDBLOCK, FileFault::sharingOrLock},
      {EROFS, FileFault::writeProtected},
      {EMFILE, FileFault::noFreeHandle},
      {ENFILE, FileFault::noFreeHandle},
      {ENOSPC, FileFault::diskFull},
      {EFBIG, FileFault::diskFull},
      {EDQUOT, FileFault::diskFull},
      {EIO, FileFault::ioError},
      {ENXIO, FileFault::noDevice},
      {ENODEV, FileFault::noDevice},
      {ENOMEDIUM, FileFault::noMedium},
      {EMEDIUMTYPE, FileFault::wrongMedium},
      {EINVAL, FileFault::other},
      {ENAMETOOLONG, FileFault::other},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(faultFromErrno(row.error), row.fault) << "errno " << row.error;
  }
}

}  // namespace
}  // namespace talliros
