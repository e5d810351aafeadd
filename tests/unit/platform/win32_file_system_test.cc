// The disk model on a real Windows disk, in a scratch directory: the
// file system contract, and what is Windows' own: the system's drives,
// current folders of any name, short names, names compared as Windows
// compares them, the system attribute and device names, the program's own
// patterns, code page 437 names, other programs' sharing, and how the
// system's error codes become the program's faults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/full_path.h"
#include "names/name_match.h"
#include "names/resolve.h"
#include "platform/win32/file_system.h"
#include "support/win32_fixture.h"
#include "termination/disk_failure.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

using support::FileSystemContract;
using support::FixtureMaker;

INSTANTIATE_TEST_SUITE_P(Win32, FileSystemContract,
                         ::testing::Values(FixtureMaker{"Win32", support::makeWin32Fixture}),
                         support::fixtureName);

class Win32FileSystemTest : public ::testing::Test {
 protected:
  // The full path of a name in the current directory as the name rules hold
  // it: the drive, its current directory's names, then the typed components.
  FullPath pathOf(const std::string& typed) {
    wchar_t current[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, current);
    return support::withTypedName(support::fullPathOfDirectory(current), typed);
  }

  ResolvedEntry resolve(const std::string& typed) { return resolveEntry(pathOf(typed), disk); }

  // What the entry that the name resolves to holds, read through the seam.
  std::string contentsOf(const std::string& typed) {
    return support::bytesOrFault(disk, resolve(typed));
  }

  static std::string tail(const std::string& path) {
    return path.substr(path.find_last_of('\\') + 1);
  }

  static std::string shortNameOf(const std::wstring& path) {
    wchar_t shortPath[MAX_PATH + 1] = {};
    if (GetShortPathNameW(path.c_str(), shortPath, MAX_PATH + 1) == 0) return {};
    return tail(programName(shortPath).value_or(""));
  }

  support::Win32ScratchDirectory scratch;
  Win32FileSystem disk;
};

TEST_F(Win32FileSystemTest, DrivesAndTheirCurrentDirectoriesAreTheSystems) {
  wchar_t current[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH + 1, current);
  const char drive = disk.currentDrive();
  EXPECT_EQ(drive, static_cast<char>(current[0] & ~0x20));
  EXPECT_EQ(disk.askDrive(drive), FileFault::none);
  EXPECT_EQ(disk.askDrive(static_cast<char>(drive | 0x20)), FileFault::none);
  EXPECT_EQ(disk.currentDirectory(drive), support::fullPathOfDirectory(current).directories);

  const DWORD drives = GetLogicalDrives();
  char missing = '\0';
  char other = '\0';
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const bool exists = (drives & (1u << (letter - 'A'))) != 0;
    if (!exists && missing == '\0') missing = letter;
    if (exists && letter != drive && disk.askDrive(letter) == FileFault::none && other == '\0') {
      other = letter;
    }
  }
  ASSERT_NE(missing, '\0');
  EXPECT_EQ(disk.askDrive(missing), FileFault::noDevice);
  EXPECT_EQ(disk.askDrive('1'), FileFault::noDevice);

  // Another drive keeps its own current directory, as the command prompt sets it.
  if (other != '\0') {
    const std::wstring variable = {L'=', static_cast<wchar_t>(other), L':'};
    const std::wstring root = {static_cast<wchar_t>(other), L':', L'\\'};
    SetEnvironmentVariableW(variable.c_str(), (root + L"windows").c_str());
    EXPECT_EQ(disk.currentDirectory(other), std::vector<std::string>{"windows"});
    SetEnvironmentVariableW(variable.c_str(), nullptr);
    EXPECT_EQ(disk.currentDirectory(other), std::vector<std::string>{});
  }

  const std::wstring root = {current[0], L':', L'\\'};
  SetCurrentDirectoryW(root.c_str());
  EXPECT_EQ(disk.currentDirectory(drive), std::vector<std::string>{});
}

TEST_F(Win32FileSystemTest, ALongNameIsReachedByItsShortNameAlone) {
  scratch.write(L"Radio Data File.b90", "long");
  scratch.makeDirectory(L"Long Directory");
  scratch.write(L"Long Directory\\x.b90", "inside");
  const std::string shortFile = shortNameOf(scratch.pathOf(L"Radio Data File.b90"));
  const std::string shortDirectory = shortNameOf(scratch.pathOf(L"Long Directory"));
  if (shortFile.empty() || shortFile == "Radio Data File.b90") GTEST_SKIP() << "no short names";

  EXPECT_EQ(contentsOf(shortFile), "long");
  EXPECT_EQ(contentsOf(shortDirectory + "\\X.B90"), "inside");
  // The system would take the long name too; the disk model does not.
  EXPECT_EQ(resolve("RADIO DATA FILE.B90").kind, EntryKind::missing);
  EXPECT_EQ(resolve("LONG DIRECTORY\\X.B90").kind, EntryKind::noDirectory);
  EXPECT_EQ(resolve("RADIO DA.B90").kind, EntryKind::missing);
}

TEST_F(Win32FileSystemTest, ADirectoryIsTheSameOneByEitherOfItsNames) {
  // What lets the walk try each real directory once, whatever leads to it.
  scratch.makeDirectory(L"Long Directory");
  scratch.makeDirectory(L"other");
  const std::string top = resolve("").systemPath;
  const Lookup<DirectoryEntry> longName = disk.entryNamed(top, "Long Directory");
  const Lookup<DirectoryEntry> other = disk.entryNamed(top, "other");
  ASSERT_TRUE(longName.value && other.value);
  ASSERT_TRUE(longName.value->identity.has_value());
  EXPECT_NE(longName.value->identity, other.value->identity);
  const std::string shortName = shortNameOf(scratch.pathOf(L"Long Directory"));
  if (shortName.empty() || shortName == "Long Directory") GTEST_SKIP() << "no short names";
  const Lookup<DirectoryEntry> byShortName = disk.entryNamed(top, shortName);
  ASSERT_TRUE(byShortName.value.has_value());
  EXPECT_EQ(byShortName.value->identity, longName.value->identity);
}

TEST_F(Win32FileSystemTest, HiddenSystemDirectoriesAndDevicesAreNeverOrdinaryFiles) {
  scratch.write(L"HIDDEN.B90", "h", FILE_ATTRIBUTE_HIDDEN);
  scratch.write(L"SYSTEM.B90", "s", FILE_ATTRIBUTE_SYSTEM);
  scratch.makeDirectory(L"DIR.B90");
  const struct {
    const char* typed;
    EntryKind kind;
  } rows[] = {
      {"HIDDEN.B90", EntryKind::other},
      {"SYSTEM.B90", EntryKind::other},
      {"DIR.B90", EntryKind::directory},
      {"*.B90", EntryKind::directory},  // the first in byte order of the names it matches
  };
  for (const auto& row : rows) {
    const ResolvedEntry entry = resolve(row.typed);
    EXPECT_EQ(entry.kind, row.kind) << row.typed;
    EXPECT_EQ(disk.openFile(entry.systemPath, FileAccess::readOnly).fault, FileFault::other)
        << row.typed;
  }
  scratch.write(L"PLAIN.B90", "p");
  const ResolvedEntry found = resolve("*.B90");
  EXPECT_EQ(found.kind, EntryKind::ordinaryFile);
  EXPECT_EQ(tail(found.systemPath), "PLAIN.B90");

  // A device name is in no listing, and the paths the system is handed
  // never reach the device: opened, it is a file that is not there.
  for (const char* name : {"NUL", "AUX"}) {
    const ResolvedEntry device = resolve(name);
    EXPECT_EQ(device.kind, EntryKind::missing) << name;
    for (const FileAccess access :
         {FileAccess::readWrite, FileAccess::writeOnly, FileAccess::readOnly}) {
      EXPECT_EQ(disk.openFile(device.systemPath, access).fault, FileFault::notFound) << name;
    }
  }
}

TEST_F(Win32FileSystemTest, FoldersNamedLikeDevicesAreFolders) {
  for (const wchar_t* folder : {L"aux", L"con", L"nul", L"com1"}) {
    const std::wstring inside = std::wstring(folder) + L"\\radio.b90";
    scratch.makeDirectory(folder);
    scratch.write(inside, "in a folder");
    const std::string typed = raiseToCapitals(programName(inside).value());
    EXPECT_EQ(contentsOf(typed), "in a folder") << typed;
    EXPECT_EQ(resolve(typed + "X").kind, EntryKind::missing) << typed;
    // The folder as the current folder.
    ASSERT_TRUE(SetCurrentDirectoryW(scratch.pathOf(folder).c_str()));
    const FullPath path = resolveFullPath("RADIO.B90", disk);
    EXPECT_EQ(support::bytesOrFault(disk, resolveEntry(path, disk)), "in a folder") << typed;
    SetCurrentDirectoryW(scratch.path().c_str());
  }
}

TEST_F(Win32FileSystemTest, NamesAreFoundWhateverTheCaseOfTheirLetters) {
  scratch.write(L"r\u00e9.b90", "accent");
  scratch.write(L"B\u00dcRO.F90", "umlaut");
  scratch.makeDirectory(L"\u00c9t\u00e9");
  scratch.write(L"\u00c9t\u00e9\\\u00e7a.b90", "cedilla");
  const struct {
    const char* typed;
    const char* contents;
  } rows[] = {
      {"R\x90.B90", "accent"},  // \u00c9 typed for \u00e9
      {"R\x82.B90", "accent"},
      {"B\x81RO.F90", "umlaut"},  // \u00fc typed for \u00dc
      {"\x90T\x82\\\x80"
       "A.B90",
       "cedilla"},
      {"\x82T\x82\\\x87"
       "A.B90",
       "cedilla"},
  };
  for (const auto& row : rows) EXPECT_EQ(contentsOf(row.typed), row.contents) << row.typed;
  // The file is opened under its real name.
  EXPECT_EQ(tail(resolve("R\x90.B90").systemPath), keptSystemText(L"r\u00e9.b90"));
  EXPECT_EQ(resolve("R\x8a.B90").kind, EntryKind::missing);  // \u00e8 is another letter
}

TEST_F(Win32FileSystemTest, ANameTheRulesAcceptIsFoundByItsShortNameToo) {
  scratch.write(L"my radio.b90", "blank");
  scratch.makeDirectory(L"my data");
  scratch.write(L"my data\\x.b90", "inside");
  const std::string shortFile = shortNameOf(scratch.pathOf(L"my radio.b90"));
  const std::string shortDirectory = shortNameOf(scratch.pathOf(L"my data"));
  EXPECT_EQ(contentsOf("MY RADIO.B90"), "blank");
  EXPECT_EQ(contentsOf("MY DATA\\X.B90"), "inside");
  if (shortFile.empty() || shortFile == "my radio.b90") GTEST_SKIP() << "no short names";
  EXPECT_EQ(contentsOf(shortFile), "blank");
  EXPECT_EQ(contentsOf(shortDirectory + "\\X.B90"), "inside");
  EXPECT_EQ(contentsOf(raiseToCapitals(shortFile)), "blank");
}

TEST_F(Win32FileSystemTest, ACurrentFolderCountsTheCharactersTheSystemGivesIt) {
  // A folder of CJK characters that makes the full path of A.B90 129
  // characters long: three times that many bytes, were they counted.
  const std::size_t length = maxFullPathLength - scratch.path().size() - 2 - 5;
  const std::wstring folder(length, L'\u65e5');
  scratch.makeDirectory(folder);
  scratch.write(folder + L"\\A.B90", "fits");
  ASSERT_TRUE(SetCurrentDirectoryW(scratch.pathOf(folder).c_str()));
  const FullPathOutcome fits = buildFullPath("a.b90", disk);
  ASSERT_EQ(fits.error, 0);
  EXPECT_EQ(support::bytesOrFault(disk, resolveEntry(fits.path, disk)), "fits");
  EXPECT_EQ(buildFullPath("ab.b90", disk).error, errors::badFileName);
  SetCurrentDirectoryW(scratch.path().c_str());
}

TEST_F(Win32FileSystemTest, ACurrentFolderOfAnyNameIsUsedAsItIs) {
  for (const std::wstring folder : {L"\u20acuro", L"\u65e5\u672c", L"\u041f\u0451\u0442\u0440"}) {
    scratch.makeDirectory(folder);
    scratch.makeDirectory(folder + L"\\SUB");
    scratch.write(folder + L"\\radio.b90", "here");
    scratch.write(folder + L"\\SUB\\r\u00e9.b90", "below");
    ASSERT_TRUE(SetCurrentDirectoryW(scratch.pathOf(folder).c_str()));
    const auto current = disk.currentDirectory(disk.currentDrive());
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->back(), keptSystemText(folder));

    const FullPath path = resolveFullPath("RADIO.B90", disk);
    EXPECT_EQ(support::bytesOrFault(disk, resolveEntry(path, disk)), "here");
    EXPECT_EQ(
        support::bytesOrFault(disk, resolveEntry(resolveFullPath("sub\\r\x82.b90", disk), disk)),
        "below");
    // ".." leaves it.
    scratch.write(L"up.b90", "up");
    EXPECT_EQ(support::bytesOrFault(disk, resolveEntry(resolveFullPath("..\\up.b90", disk), disk)),
              "up");
    SetCurrentDirectoryW(scratch.path().c_str());
  }
}

TEST_F(Win32FileSystemTest, PatternsFollowTheProgramsRulesNotTheSystems) {
  scratch.write(L"WITH.EXT", "1");
  // The system's "*" matches every name; the short-name pattern only names
  // without an extension.
  EXPECT_EQ(resolve("*").kind, EntryKind::missing);
  scratch.write(L"noext", "2");
  const ResolvedEntry found = resolve("*");
  EXPECT_EQ(found.kind, EntryKind::ordinaryFile);
  EXPECT_EQ(tail(found.systemPath), "noext");
  EXPECT_EQ(tail(resolve("W?TH.E*").systemPath), "WITH.EXT");
}

TEST_F(Win32FileSystemTest, NamesCrossToTheDiskThroughCodePage437) {
  scratch.write(L"r\u00e9.b90", "accent");
  EXPECT_EQ(contentsOf("R\x82.B90"), "accent");
  EXPECT_EQ(tail(resolve("R\x82.B90").systemPath), keptSystemText(L"r\u00e9.b90"));
}

TEST_F(Win32FileSystemTest, AFileHeldWithoutSharingIsAnotherProgramsSharingMode) {
  scratch.write(L"HELD.B90", "kept");
  const ResolvedEntry entry = resolve("HELD.B90");
  const HANDLE held = CreateFileW(scratch.pathOf(L"HELD.B90").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (const FileAccess access :
       {FileAccess::readWrite, FileAccess::writeOnly, FileAccess::readOnly}) {
    const OpenResult refused = disk.openFile(entry.systemPath, access);
    EXPECT_EQ(refused.fault, FileFault::sharingOrLock);
    EXPECT_EQ(refused.file, nullptr);
  }
  EXPECT_EQ(diskFailureError(FileFault::sharingOrLock, DiskRequest::other),
            errors::permissionDenied);
  CloseHandle(held);
  EXPECT_EQ(disk.openFile(entry.systemPath, FileAccess::readWrite).fault, FileFault::none);
  EXPECT_EQ(scratch.read(L"HELD.B90"), "kept");
}

TEST(Win32Names, BytesGoToTheSystemAndComeBackUnchanged) {
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  EXPECT_EQ(programName(systemName(everyByte)), everyByte);
  EXPECT_EQ(systemName("R\x82.B90"), L"R\u00e9.B90");
  EXPECT_EQ(systemName("\x01\x7f\xff"), L"\u263a\u2302\u00a0");
  EXPECT_EQ(programName(L"\u0436.b90"), std::nullopt);  // a letter the code page lacks
  EXPECT_EQ(programName(L"\U0001F4FB"), std::nullopt);  // beyond the plane: two halves
}

TEST(Win32Names, AnEntryIsReachedByItsNameAndByItsShortName) {
  struct Case {
    const wchar_t* name;
    const wchar_t* shortName;
    std::vector<std::string> dos;
  };
  const std::vector<Case> cases = {
      {L"RADIO.B90", L"", {"RADIO.B90"}},
      {L"radio.b90", L"", {"radio.b90"}},  // compared in capitals
      {L"RADIO.B90", L"RADIO.B90", {"RADIO.B90"}},
      {L"r\u00e9.b90", L"", {"r\x82.b90"}},
      {L"Radio Data File.b90", L"RADIOD~1.B90", {"RADIOD~1.B90"}},
      {L"toolongname.b90", L"TOOLON~1.B90", {"TOOLON~1.B90"}},
      {L"toolongname.b90", L"", {}},  // a volume without short names
      {L"\u0436.b90", L"_~1.B90", {"_~1.B90"}},
      {L"\u0436.b90", L"", {}},
      {L"a.b.c", L"", {}},
      // A name the rules accept that the volume keeps a short name for too.
      {L"my radio.b90", L"MYRADI~1.B90", {"my radio.b90", "MYRADI~1.B90"}},
  };
  for (const Case& c : cases) {
    const EntryNames entry{programName(c.name).value_or(""), programName(c.shortName).value_or("")};
    EXPECT_EQ(reachingNames(entry), c.dos) << static_cast<int>(c.name[0]);
  }
}

TEST(Win32Names, NamesAreComparedAsWindowsComparesFileNames) {
  struct Case {
    const char* wanted;  // in the program's bytes, as the rules made it
    const char* real;
    bool same;
  };
  const std::vector<Case> cases = {
      {"RADIO.B90", "radio.b90", true},
      {"R\x90.B90", "r\x82.b90", true},        // \u00c9 and \u00e9
      {"B\x81RO.F90", "B\x9aRO.F90", true},    // \u00fc and \u00dc
      {"\x8e\x99\x9a", "\x84\x94\x81", true},  // \u00c4\u00d6\u00dc and their small letters
      {"\xe4.B90", "\xe5.b90", true},          // Greek capital and small sigma
      {"\x80", "\x87", true},                  // \u00c7 and \u00e7
      {"SS", "\xe1", false},                   // \u00df has no single capital
      {"RADIO.B90", "RADIO.B9", false},
      {"RADIO.B90", "RADIO.B91", false},
      {"\x82", "E", false},  // no accent is dropped
  };
  Win32FileSystem disk;
  for (const Case& c : cases) {
    EXPECT_EQ(disk.comparesAsSame(c.wanted, c.real), c.same) << c.wanted << " " << c.real;
  }
  // Letters that code page 437 lacks, as a current folder's names hold them.
  EXPECT_TRUE(sameFileName(L"\u041f\u0401\u0422\u0420", L"\u043f\u0451\u0442\u0440"));
  EXPECT_TRUE(sameFileName(L"\u65e5\u672c", L"\u65e5\u672c"));
  EXPECT_FALSE(sameFileName(L"\u20acURO", L"EURO"));
}

TEST(Win32Names, TheSystemsTextIsKeptUnchanged) {
  for (const std::wstring& text :
       {std::wstring(L"\u20acuro"), std::wstring(L"\u65e5\u672c"),
        std::wstring(L"\u041f\u0451\u0442\u0440"), std::wstring(L"\U0001F4FB"),
        std::wstring(1, L'\xd800') + L"x", std::wstring(1, L'\xdc00'),
        std::wstring(L"\\\\?\\C:\\a b\\\u00e9")}) {
    EXPECT_EQ(systemTextOf(keptSystemText(text)), text);
  }
  EXPECT_EQ(keptSystemText(L"\u20acuro"), "\xe2\x82\xacuro");
  Win32FileSystem disk;
  // A name counts as many characters as the system gives it.
  EXPECT_EQ(disk.lengthAsGiven(keptSystemText(L"\u65e5\u672c")), 2u);
  EXPECT_EQ(disk.lengthAsGiven(keptSystemText(L"\u20acuro")), 4u);
  EXPECT_EQ(disk.lengthAsGiven("DATA"), 4u);
}

TEST(Win32Faults, TheSystemsErrorCodesBecomeTheProgramsMessages) {
  struct Case {
    DWORD error;
    FileFault fault;
    std::optional<int> onRead;  // the run-time error of a disk failure, if it is one
    std::optional<int> onWrite;
  };
  const std::vector<Case> cases = {
      {ERROR_SUCCESS, FileFault::none, std::nullopt, std::nullopt},
      {ERROR_FILE_NOT_FOUND, FileFault::notFound, std::nullopt, std::nullopt},
      {ERROR_PATH_NOT_FOUND, FileFault::pathNotFound, std::nullopt, std::nullopt},
      {ERROR_ACCESS_DENIED, FileFault::accessDenied, std::nullopt, std::nullopt},
      {ERROR_TOO_MANY_OPEN_FILES, FileFault::noFreeHandle, std::nullopt, std::nullopt},
      {ERROR_DISK_FULL, FileFault::diskFull, std::nullopt, std::nullopt},
      {ERROR_HANDLE_DISK_FULL, FileFault::diskFull, std::nullopt, std::nullopt},
      {ERROR_SHARING_VIOLATION, FileFault::sharingOrLock, errors::permissionDenied,
       errors::permissionDenied},
      {ERROR_LOCK_VIOLATION, FileFault::sharingOrLock, errors::permissionDenied,
       errors::permissionDenied},
      {ERROR_WRITE_PROTECT, FileFault::writeProtected, errors::permissionDenied,
       errors::permissionDenied},
      {ERROR_NOT_READY, FileFault::noMedium, errors::diskNotReady, errors::diskNotReady},
      {ERROR_CRC, FileFault::ioError, errors::deviceIoError, errors::deviceFault},
      {ERROR_SEEK, FileFault::ioError, errors::deviceIoError, errors::deviceFault},
      {ERROR_SECTOR_NOT_FOUND, FileFault::ioError, errors::deviceIoError, errors::deviceFault},
      {ERROR_READ_FAULT, FileFault::ioError, errors::deviceIoError, errors::deviceFault},
      {ERROR_WRITE_FAULT, FileFault::ioError, errors::deviceIoError, errors::deviceFault},
      {ERROR_GEN_FAILURE, FileFault::ioError, errors::deviceIoError, errors::deviceFault},
      {ERROR_NOT_DOS_DISK, FileFault::wrongMedium, errors::diskMediaError, errors::diskMediaError},
      {ERROR_UNRECOGNIZED_MEDIA, FileFault::wrongMedium, errors::diskMediaError,
       errors::diskMediaError},
      {ERROR_BAD_UNIT, FileFault::noDevice, errors::deviceUnavailable, errors::deviceUnavailable},
      {ERROR_DEV_NOT_EXIST, FileFault::noDevice, errors::deviceUnavailable,
       errors::deviceUnavailable},
      {ERROR_FILE_EXISTS, FileFault::other, std::nullopt, std::nullopt},
      {ERROR_INVALID_NAME, FileFault::other, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const FileFault fault = faultFromWin32Error(c.error);
    EXPECT_EQ(fault, c.fault) << c.error;
    EXPECT_EQ(diskFailureError(fault, DiskRequest::other), c.onRead) << c.error;
    EXPECT_EQ(diskFailureError(fault, DiskRequest::writing), c.onWrite) << c.error;
  }
}

}  // namespace
}  // namespace talliros
