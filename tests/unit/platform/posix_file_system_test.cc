// The file system on a real POSIX disk, in a scratch directory: the
// contract suite, and what only a real system shows: links, FIFOs and
// devices among case variants, a directory that may be searched but not
// read, working directories with unusual names, entries replaced between
// the resolution and the open, and the system's own refusals.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datafile/byte_file.h"
#include "names/file_exists.h"
#include "names/full_path.h"
#include "names/resolve.h"
#include "platform/posix/file_system.h"
#include "support/faulty_file_system.h"
#include "support/file_system_fixture.h"
#include "support/posix_fixture.h"
#include "support/report_text.h"
#include "termination/ending.h"

namespace talliros {
namespace {

namespace fs = std::filesystem;
using support::FileSystemContract;
using support::FixtureMaker;

INSTANTIATE_TEST_SUITE_P(Posix, FileSystemContract,
                         ::testing::Values(FixtureMaker{"Posix", support::makePosixFixture}),
                         support::fixtureName);

constexpr uid_t nobody = 65534;

// In a child process: the rest of it runs as a user without privileges.
void dropPrivileges() {
  if (geteuid() != 0) return;
  if (setgid(nobody) != 0 || setuid(nobody) != 0) {
    std::fprintf(stderr, "cannot become nobody\n");
    std::_Exit(3);
  }
}

// A block device of this machine, to point links at; nothing when there is
// none to be seen.
std::optional<std::string> someBlockDevice() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/dev", error)) {
    struct stat status {};
    if (stat(entry.path().c_str(), &status) == 0 && S_ISBLK(status.st_mode)) {
      return entry.path().string();
    }
  }
  return std::nullopt;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // The full path of `typed` (components as the name rules make them) in
  // the scratch directory, or in one of its sub-directories.
  FullPath pathOf(const std::string& typed, const std::string& under = "") const {
    return support::withTypedName(support::fullPathOfDirectory(real(under)), typed);
  }

  std::string real(const std::string& name) const {
    return name.empty() ? scratch.path() : scratch.path() + "/" + name;
  }

  // The bytes of the entry, opened for reading; nothing when the open is
  // refused.
  std::optional<std::string> bytesOf(const ResolvedEntry& entry) {
    return support::entryBytes(disk, entry);
  }

  support::ScratchDirectory scratch;
  PosixFileSystem disk;
};

TEST_F(PosixFileSystemTest, DriveCIsTheRootAndItsDirectoryTheWorkingOne) {
  EXPECT_EQ(disk.askDrive('C'), FileFault::none);
  EXPECT_EQ(disk.askDrive('D'), FileFault::noDevice);
  EXPECT_EQ(disk.askDrive('A'), FileFault::noDevice);
  EXPECT_EQ(disk.currentDirectory('D'), std::nullopt);

  const std::vector<std::string> scratchNames =
      support::fullPathOfDirectory(scratch.path()).directories;
  EXPECT_EQ(disk.currentDirectory('C'), scratchNames);
  // Only "/" separates the working directory's names.
  fs::create_directories(real("a\\b*?/c d"));
  fs::current_path(real("a\\b*?/c d"));
  std::vector<std::string> expected = scratchNames;
  expected.insert(expected.end(), {"a\\b*?", "c d"});
  EXPECT_EQ(disk.currentDirectory('C'), expected);

  fs::current_path("/");
  EXPECT_EQ(disk.currentDirectory('C'), std::vector<std::string>{});
}

enum class Made { file, directory, fifo, link };

struct MadeEntry {
  std::string name;  // relative to the row's directory; "/" for deeper ones
  Made made;
  std::string target = {};  // of a link
};

TEST_F(PosixFileSystemTest, ResolvesAmongTheEntriesThatCanServe) {
  const std::optional<std::string> blockDevice = someBlockDevice();
  const struct {
    const char* what;
    std::vector<MadeEntry> entries;
    std::string typed;
    EntryKind kind;
    std::string entry;  // the real entry resolved to, relative to the row's directory
  } rows[] = {
      // The data-safety cases: only the ordinary file is the data file.
      {"a link to /dev/zero beside the file",
       {{"radio.b90", Made::file}, {"RADIO.B90", Made::link, "/dev/zero"}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "radio.b90"},
      {"a link to a block device beside the file",
       {{"radio.b90", Made::file}, {"RADIO.B90", Made::link, blockDevice.value_or("/dev/null")}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "radio.b90"},
      {"a dangling link beside the file",
       {{"radio.b90", Made::file}, {"Radio.b90", Made::link, "nowhere"}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "radio.b90"},
      {"a directory beside the file",
       {{"radio.b90", Made::file}, {"RADIO.B90", Made::directory}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "radio.b90"},
      {"a FIFO beside the file",
       {{"radio.b90", Made::file}, {"RADIO.B90", Made::fifo}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "radio.b90"},
      {"a hidden file beside the file",
       {{".radio.b90", Made::file}, {"radio.b90", Made::file}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "radio.b90"},
      // Among ordinary files: the exact name, else the first in byte order.
      {"the exact name",
       {{"radio.b90", Made::file}, {"Radio.B90", Made::file}, {"RADIO.B90", Made::file}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "RADIO.B90"},
      {"the first in byte order",
       {{"radio.b90", Made::file}, {"rADIO.B90", Made::file}, {"Radio.b90", Made::file}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "Radio.b90"},
      {"an exact link to a file",
       {{"radio.b90", Made::file}, {"RADIO.B90", Made::link, "radio.b90"}},
       "RADIO.B90",
       EntryKind::ordinaryFile,
       "RADIO.B90"},
      // Nothing can serve: the entry of that name, or none.
      {"only a link to /dev/zero",
       {{"RADIO.B90", Made::link, "/dev/zero"}},
       "RADIO.B90",
       EntryKind::other,
       "RADIO.B90"},
      {"only a dangling link",
       {{"Radio.b90", Made::link, "nowhere"}},
       "RADIO.B90",
       EntryKind::other,
       "Radio.b90"},
      {"only a FIFO", {{"radio.b90", Made::fifo}}, "RADIO.B90", EntryKind::other, "radio.b90"},
      {"only a directory",
       {{"radio.b90", Made::directory}},
       "RADIO.B90",
       EntryKind::directory,
       "radio.b90"},
      {"only a hidden file", {{".radio.b90", Made::file}}, "*.*", EntryKind::missing, ""},
      {"nothing", {}, "RADIO.B90", EntryKind::missing, "RADIO.B90"},
      {"a long name", {{"radiofile.b90", Made::file}}, "*.B90", EntryKind::missing, ""},
      // Patterns: the first matching ordinary file in byte order.
      {"a pattern past a device",
       {{"a.b90", Made::link, "/dev/zero"}, {"B.B90", Made::file}, {"c.b90", Made::file}},
       "*.B90",
       EntryKind::ordinaryFile,
       "B.B90"},
      // Directory components: directories after following links.
      {"a file named like the directory",
       {{"SUB", Made::file}, {"sub", Made::directory}, {"sub/x", Made::file}},
       "SUB\\X",
       EntryKind::ordinaryFile,
       "sub/x"},
      {"a FIFO named like the directory",
       {{"SUB", Made::fifo}, {"sub", Made::directory}, {"sub/x", Made::file}},
       "SUB\\X",
       EntryKind::ordinaryFile,
       "sub/x"},
      {"a link to a directory",
       {{"SUB", Made::link, "/dev/zero"},
        {"target", Made::directory},
        {"target/x", Made::file},
        {"Sub", Made::link, "target"}},
       "SUB\\X",
       EntryKind::ordinaryFile,
       "Sub/x"},
      {"no directory serves",
       {{"SUB", Made::link, "nowhere"}, {"sub", Made::file}},
       "SUB\\X",
       EntryKind::noDirectory,
       ""},
  };
  int number = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string directory = "row" + std::to_string(++number);
    fs::create_directory(real(directory));
    for (const MadeEntry& made : row.entries) {
      const std::string path = real(directory + "/" + made.name);
      switch (made.made) {
        case Made::file:
          scratch.write(directory + "/" + made.name, fs::path(made.name).filename().string());
          break;
        case Made::directory: fs::create_directory(path); break;
        case Made::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case Made::link: fs::create_symlink(made.target, path); break;
      }
    }
    const ResolvedEntry entry = resolveEntry(pathOf(row.typed, directory), disk);
    EXPECT_EQ(entry.kind, row.kind);
    const std::string expected = row.entry.empty() ? "" : real(directory + "/" + row.entry);
    if (row.kind != EntryKind::missing || !row.entry.empty()) {
      EXPECT_EQ(entry.systemPath, expected);
    }
    // The open takes that same file. Each file holds its own name; a link
    // to a file holds its target's.
    std::string bytes = fs::path(row.entry).filename().string();
    for (const MadeEntry& made : row.entries) {
      if (made.name == row.entry && made.made == Made::link) bytes = made.target;
    }
    if (row.kind == EntryKind::ordinaryFile) {
      EXPECT_EQ(bytesOf(entry), bytes);
    } else {
      EXPECT_EQ(bytesOf(entry), std::nullopt);
    }
  }
}

TEST_F(PosixFileSystemTest, FindsAnExactNameInADirectoryItMayNotRead) {
  fs::permissions(scratch.path(), fs::perms(0711));
  fs::create_directories(real("LOCKED/SUB"));
  scratch.write("LOCKED/RADIO.B90", "exact");
  scratch.write("LOCKED/radio.f90", "lower case");
  scratch.write("LOCKED/SUB/radio.b90", "below");
  fs::permissions(real("LOCKED"), fs::perms(0311));  // searchable, not readable
  const auto check = [&] {
    dropPrivileges();
    const struct {
      const char* typed;
      EntryKind kind;
    } rows[] = {
        {"LOCKED\\RADIO.B90", EntryKind::ordinaryFile},
        {"LOCKED\\SUB\\RADIO.B90", EntryKind::ordinaryFile},
        // Its case variants could only be found by reading the directory.
        {"LOCKED\\RADIO.F90", EntryKind::missing},
        {"LOCKED\\*.B90", EntryKind::missing},
    };
    int failures = 0;
    for (const auto& row : rows) {
      const EntryKind kind = resolveEntry(pathOf(row.typed), disk).kind;
      if (kind != row.kind) {
        std::fprintf(stderr, "%s: kind %d\n", row.typed, static_cast<int>(kind));
        ++failures;
      }
    }
    if (bytesOf(resolveEntry(pathOf("LOCKED\\RADIO.B90"), disk)) != "exact") ++failures;
    std::_Exit(failures);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PosixFileSystemTest, LinksToOneDirectoryUnderManyNamesAreTriedOnce) {
  // d and D lead back to the scratch directory, which the system tells is
  // one and the same: the lookups grow with the path, not with the 2^20
  // ways through it.
  fs::create_directory_symlink(".", real("d"));
  fs::create_directory_symlink(".", real("D"));
  const Lookup<DirectoryEntry> d = disk.entryNamed(scratch.path(), "d");
  const Lookup<DirectoryEntry> upper = disk.entryNamed(scratch.path(), "D");
  ASSERT_TRUE(d.value && upper.value);
  EXPECT_TRUE(d.value->identity.has_value());
  EXPECT_EQ(d.value->identity, upper.value->identity);
  std::string typed;
  for (int i = 0; i < 20; ++i) typed += "D\\";
  support::FaultyFileSystem counting(disk);
  const ResolvedEntry entry = resolveEntry(pathOf(typed + "RADIO.B90"), counting);
  EXPECT_EQ(entry.kind, EntryKind::missing);
  EXPECT_LT(counting.calls(support::FileCall::lookup), 20 * 10);
}

TEST_F(PosixFileSystemTest, TheWorkingDirectorysNamesAreNeitherSplitNorPatterns) {
  // The names hold "\", "*" and "?"; read as the name rules read typed
  // components, they would lead to the decoys.
  fs::create_directories(real("a\\b*?/x"));
  fs::create_directories(real("a/B*?/X"));
  fs::create_directories(real("aXb"));
  scratch.write("a\\b*?/x/radio.b90", "the one");
  scratch.write("a\\b*?/radio.b90", "above");
  scratch.write("a/B*?/X/RADIO.B90", "decoy");
  scratch.write("aXb/RADIO.B90", "decoy");
  fs::current_path(real("a\\b*?/x"));
  const struct {
    const char* typed;
    const char* bytes;
  } rows[] = {
      {"radio.b90", "the one"},
      {"..\\radio.b90", "above"},
      {"..\\x\\radio.b90", "the one"},
      {"*.b90", "the one"},
  };
  for (const auto& row : rows) {
    const FullPathOutcome built = buildFullPath(row.typed, disk);
    ASSERT_EQ(built.error, 0) << row.typed;
    EXPECT_EQ(bytesOf(resolveEntry(built.path, disk)), row.bytes) << row.typed;
  }
}

TEST_F(PosixFileSystemTest, TheOpenRefusesWhatTookTheFilesPlace) {
  const std::string path = real("RADIO.B90");
  const struct {
    const char* what;
    void (*replace)(const std::string& path);
    FileFault fault;
  } rows[] = {
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, FileFault::other},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       FileFault::other},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, FileFault::other},
      {"nothing", [](const std::string&) {}, FileFault::notFound},
  };
  for (const auto& row : rows) {
    for (FileAccess access : {FileAccess::readWrite, FileAccess::writeOnly, FileAccess::readOnly}) {
      SCOPED_TRACE(row.what + std::string(", access ") + std::to_string(static_cast<int>(access)));
      scratch.write("RADIO.B90", "data");
      const ResolvedEntry entry = resolveEntry(pathOf("RADIO.B90"), disk);
      ASSERT_EQ(entry.kind, EntryKind::ordinaryFile);
      fs::remove(path);
      row.replace(path);
      const OpenResult opened = disk.openFile(entry.systemPath, access);
      EXPECT_EQ(opened.fault, row.fault);
      EXPECT_EQ(opened.file, nullptr);
      fs::remove(path);
    }
  }
}

TEST_F(PosixFileSystemTest, TheDataFileIsTheEntryTheExistenceTestFound) {
  // Another program makes a file whose name comes first in byte order, or
  // removes the one that was found, between the existence test and the
  // open: the open still goes to the real path that was found, and makes
  // no file there.
  const struct {
    const char* what;
    void (*change)(support::ScratchDirectory& scratch);
    std::map<std::string, std::string> after;
    const char* report;  // the message the open ends with; empty for none
  } rows[] = {
      {"a twin appears",
       [](support::ScratchDirectory& s) { s.write("data/RADIO.B90", "upper"); },
       {{"data/RADIO.B90", "upper"}, {"data/radio.b90", "LOwer"}},
       ""},
      {"the file is gone, a twin appears",
       [](support::ScratchDirectory& s) {
         fs::remove(s.path() + "/data/radio.b90");
         s.write("data/RADIO.B90", "upper");
       },
       {{"data/RADIO.B90", "upper"}},
       "File not found"},
      {"its directory is gone",
       [](support::ScratchDirectory& s) { fs::remove_all(s.path() + "/data"); },
       {},
       "Path not found"},
  };
  for (const auto& row : rows) {
    fs::remove_all(real("data"));
    fs::create_directories(real("data"));
    scratch.write("data/radio.b90", "lower");
    const FullPath path = pathOf("DATA\\RADIO.B90");
    const NamedEntry found{path, resolveEntry(path, disk)};
    ASSERT_TRUE(found.isOrdinaryFile());
    support::FaultyFileSystem meanwhile(disk);
    meanwhile.beforeNextOpen([&] { row.change(scratch); });
    ByteFile file;
    std::string report;
    try {
      openByteFile(file, found, meanwhile);
      writeEntryAt(file, 1, {'L', 'O'}, {});
      closeByteFile(file);
    } catch (const ProgramEnd& end) {
      report = "\r\n" + end.reportLine() + "\r\n";
    }
    EXPECT_TRUE(*row.report == '\0'
                    ? report.empty()
                    : support::equalsWithAddresses(support::reportText(row.report), report))
        << row.what << ": " << report;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[fs::relative(entry.path(), scratch.path()).string()] = {
          std::istreambuf_iterator<char>(in), {}};
    }
    EXPECT_EQ(files, row.after) << row.what;
  }
}

// The statement runs in a child; it ends it with status 0 when the fault
// seen is the one expected.
void expectFault(FileFault seen, FileFault expected, const char* what) {
  if (seen != expected) {
    std::fprintf(stderr, "%s: fault %d, not %d\n", what, static_cast<int>(seen),
                 static_cast<int>(expected));
    std::_Exit(1);
  }
}

TEST_F(PosixFileSystemTest, TheSystemsRefusalsBecomeTheProgramsFaults) {
  scratch.write("radio.b90", "data");
  fs::permissions(scratch.path(), fs::perms(0711));
  const ResolvedEntry entry = resolveEntry(pathOf("RADIO.B90"), disk);
  ASSERT_EQ(entry.kind, EntryKind::ordinaryFile);

  // The file size limit: a full disk, not the end of the process. A write
  // that reaches past it takes what fits.
  const auto pastTheSizeLimit = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{5, 5};
    setrlimit(RLIMIT_FSIZE, &limit);
    OpenResult opened = disk.openFile(entry.systemPath, FileAccess::readWrite);
    expectFault(opened.fault, FileFault::none, "open");
    if (opened.lengthLimit != 5) std::_Exit(3);  // read at the open
    const std::uint8_t entryBytes[2] = {1, 2};
    const TransferResult straddling = opened.file->writeAt(4, entryBytes);
    expectFault(straddling.fault, FileFault::none, "up to the limit");
    if (straddling.count != 1) std::_Exit(4);
    expectFault(opened.file->writeAt(5, entryBytes).fault, FileFault::diskFull, "past the limit");
    std::_Exit(0);
  };
  EXPECT_EXIT(pastTheSizeLimit(), ::testing::ExitedWithCode(0), "");

  // The undefined-behaviour sanitizer reads the process's memory map the
  // first time it checks a call on this type: done here, while the process
  // still has descriptors, so that the child's only request is the open.
  EXPECT_EQ(disk.currentDrive(), 'C');
  const auto noDescriptorLeft = [&] {
    const rlimit limit{0, 0};
    setrlimit(RLIMIT_NOFILE, &limit);
    expectFault(disk.openFile(entry.systemPath, FileAccess::readWrite).fault,
                FileFault::noFreeHandle, "open");
    std::_Exit(0);
  };
  EXPECT_EXIT(noDescriptorLeft(), ::testing::ExitedWithCode(0), "");

  fs::permissions(real("radio.b90"), fs::perms(0600));
  const auto anotherUsersFile = [&] {
    dropPrivileges();
    for (FileAccess access : {FileAccess::readWrite, FileAccess::writeOnly, FileAccess::readOnly}) {
      expectFault(disk.openFile(entry.systemPath, access).fault, FileFault::accessDenied, "open");
    }
    std::_Exit(0);
  };
  EXPECT_EXIT(anotherUsersFile(), ::testing::ExitedWithCode(0), "");

  // A lease held by another open of the file: refused at once, as another
  // program's lock.
  const int probe = ::open(real("radio.b90").c_str(), O_RDONLY);
  ASSERT_GE(probe, 0);
  const bool leases = fcntl(probe, F_SETLEASE, F_WRLCK) == 0;
  if (leases) fcntl(probe, F_SETLEASE, F_UNLCK);
  ::close(probe);
  if (!leases) GTEST_SKIP() << "this file system takes no leases";
  const auto leased = [&] {
    std::signal(SIGIO, SIG_IGN);  // the lease break's notice to its holder
    const int holder = ::open(real("radio.b90").c_str(), O_RDONLY);
    if (holder < 0 || fcntl(holder, F_SETLEASE, F_WRLCK) != 0) std::_Exit(2);
    for (FileAccess access : {FileAccess::readWrite, FileAccess::writeOnly, FileAccess::readOnly}) {
      expectFault(disk.openFile(entry.systemPath, access).fault, FileFault::sharingOrLock, "open");
    }
    std::_Exit(0);
  };
  EXPECT_EXIT(leased(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace talliros
