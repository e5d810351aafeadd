// What every file system behind the seam must do, run against each
// system's fixture builder: the in-memory fake here, the real systems in
// their own test files. The names handed to resolveEntry() are as the name rules
// make them (capitals, 8.3); the fixture's real names are in any case.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/resolve.h"
#include "support/fake_file_system.h"
#include "support/file_system_fixture.h"

namespace talliros::support {
namespace {

// The full path of `typed` ("DATA\RADIO.B90", components as the rules make
// them) in the fixture's directory.
FullPath pathIn(FileSystemFixture& fixture, const std::string& typed) {
  return support::withTypedName(fixture.directory(), typed);
}

ResolvedEntry resolveIn(FileSystemFixture& fixture, const std::string& typed) {
  return resolveEntry(pathIn(fixture, typed), fixture.fileSystem());
}

// The bytes of the file that `typed` resolves to, read through the seam;
// what went wrong otherwise.
std::string bytesOf(FileSystemFixture& fixture, const std::string& typed) {
  const ResolvedEntry entry = resolveIn(fixture, typed);
  if (entry.kind != EntryKind::ordinaryFile) {
    return "<kind " + std::to_string(static_cast<int>(entry.kind)) + ">";
  }
  return support::bytesOrFault(fixture.fileSystem(), entry);
}

// The fixture's directory as a path of the system.
std::string systemDirectoryOf(FileSystemFixture& fixture) {
  const ResolvedEntry entry = resolveEntry(fixture.directory(), fixture.fileSystem());
  EXPECT_EQ(entry.kind, EntryKind::directory);
  return entry.systemPath;
}

// What a lookup by name answered, in a form a test compares at a glance:
// "none" for no entry, which is never a failure of the disk.
std::string describe(const Lookup<DirectoryEntry>& found) {
  if (!found.value) return isDiskFailure(found.fault) ? "failure" : "none";
  static constexpr const char* types[] = {"file", "directory", "other"};
  const DirectoryEntry& entry = *found.value;
  return std::string(types[static_cast<int>(entry.type)]) + (entry.hidden ? " hidden " : " ") +
         entry.names.name;
}

TEST_P(FileSystemContract, AnswersForOneNameAndForAWholeDirectory) {
  fixture->makeDirectory("Look/Sub");
  fixture->makeFile("Look/Radio.b90", "r");
  fixture->makeFile("Look/SECRET.B90", "s", {.hidden = true});
  FileSystem& files = fixture->fileSystem();
  const std::string top = systemDirectoryOf(*fixture);
  const std::string look = files.pathInside(top, "Look");
  EXPECT_EQ(describe(files.entryNamed(top, "Look")), "directory Look");
  EXPECT_EQ(describe(files.entryNamed(look, "Radio.b90")), "file Radio.b90");
  EXPECT_EQ(describe(files.entryNamed(look, "Sub")), "directory Sub");
  EXPECT_EQ(describe(files.entryNamed(look, "Missing.b90")), "none");
  EXPECT_EQ(describe(files.entryNamed(files.pathInside(look, "Radio.b90"), "x")), "none");

  // A listing names the entries and asks nothing about them.
  const Lookup<std::vector<EntryNames>> listing = files.entriesOf(look);
  ASSERT_TRUE(listing.value.has_value());
  std::vector<std::string> seen;
  std::string secretName;
  for (const EntryNames& entry : *listing.value) {
    // The hidden file's name is the system's own way of marking it.
    const bool secret = entry.name.find("SECRET.B90") != std::string::npos;
    if (secret) secretName = entry.name;
    seen.push_back(secret ? "SECRET.B90" : entry.name);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"Radio.b90", "SECRET.B90", "Sub"}));
  // Asked for by its real name, the hidden file says it is hidden: no name
  // the user can type reaches it, so the mark is the system's answer alone.
  EXPECT_EQ(describe(files.entryNamed(look, secretName)), "file hidden " + secretName);
  for (const std::string& none :
       {files.pathInside(top, "Missing"), files.pathInside(look, "Radio.b90")}) {
    const Lookup<std::vector<EntryNames>> nothing = files.entriesOf(none);
    EXPECT_FALSE(nothing.value.has_value()) << none;
    EXPECT_FALSE(isDiskFailure(nothing.fault)) << none;
  }
}

TEST_P(FileSystemContract, ResolvesEachComponentByItsCapitals) {
  fixture->makeDirectory("Data/Sub");
  fixture->makeFile("Data/Sub/Radio.b90", "radio");
  fixture->makeFile("Data/notes.txt", "notes");
  EXPECT_EQ(bytesOf(*fixture, "DATA\\SUB\\RADIO.B90"), "radio");
  EXPECT_EQ(bytesOf(*fixture, "DATA\\NOTES.TXT"), "notes");
  const struct {
    const char* typed;
    EntryKind kind;
  } rows[] = {
      {"DATA\\SUB\\OTHER.B90", EntryKind::missing},
      {"DATA\\NODIR\\RADIO.B90", EntryKind::noDirectory},
      {"DATA\\NOTES.TXT\\RADIO.B90", EntryKind::noDirectory},  // a file is no directory
      {"DATA\\SUB", EntryKind::directory},
      {"DATA\\", EntryKind::directory},  // an empty file name: the directory itself
      {"DATA\\SUB\\RADIO.B9", EntryKind::missing},
      // Patterns in the file name, among ordinary files only.
      {"DATA\\*.TXT", EntryKind::ordinaryFile},
      {"DATA\\*.*", EntryKind::ordinaryFile},
      {"DATA\\SUB\\R?DIO.*", EntryKind::ordinaryFile},
      {"DATA\\S*", EntryKind::directory},
      {"DATA\\*.B90", EntryKind::missing},
      // A pattern in a directory matches nothing.
      {"D*\\SUB\\RADIO.B90", EntryKind::noDirectory},
      {"DATA\\S?B\\RADIO.B90", EntryKind::noDirectory},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(resolveIn(*fixture, row.typed).kind, row.kind) << row.typed;
  }
}

TEST_P(FileSystemContract, TheExactNameWinsElseTheFirstInByteOrder) {
  if (!fixture->keepsCaseVariants()) GTEST_SKIP() << "names that differ only in case cannot meet";
  fixture->makeDirectory("a");
  fixture->makeFile("a/radio.b90", "lower");
  fixture->makeFile("a/Radio.b90", "mixed");
  EXPECT_EQ(bytesOf(*fixture, "A\\RADIO.B90"), "mixed");
  fixture->makeFile("a/RADIO.B90", "exact");
  EXPECT_EQ(bytesOf(*fixture, "A\\RADIO.B90"), "exact");
  EXPECT_EQ(bytesOf(*fixture, "A\\*.B90"), "exact");

  // Only entries that can serve take part: an exact name that is a
  // directory gives way to a file, and a file to a directory.
  fixture->makeDirectory("b/RADIO.B90");
  fixture->makeFile("b/radio.b90", "file");
  fixture->makeFile("b/SUB", "no directory");
  fixture->makeDirectory("b/sub");
  fixture->makeFile("b/sub/x", "inside");
  EXPECT_EQ(bytesOf(*fixture, "B\\RADIO.B90"), "file");
  EXPECT_EQ(bytesOf(*fixture, "B\\SUB\\X"), "inside");

  // A pattern takes the first in byte order of the names it matches.
  fixture->makeDirectory("c");
  fixture->makeFile("c/b.b90", "b");
  fixture->makeFile("c/A.b90", "A");
  fixture->makeFile("c/a.b90", "a");
  EXPECT_EQ(bytesOf(*fixture, "C\\?.B90"), "A");
}

TEST_P(FileSystemContract, AHiddenFileIsNoOrdinaryFile) {
  fixture->makeDirectory("hid");
  fixture->makeFile("hid/SECRET.B90", "s", {.hidden = true});
  for (const char* typed : {"HID\\SECRET.B90", "HID\\*.*", "HID\\S*.B90"}) {
    const ResolvedEntry entry = resolveIn(*fixture, typed);
    EXPECT_NE(entry.kind, EntryKind::ordinaryFile) << typed;
    EXPECT_EQ(fixture->fileSystem().openFile(entry.systemPath, FileAccess::readOnly).file, nullptr)
        << typed;
  }
}

// The bytes as a request takes them.
std::vector<std::uint8_t> requestBytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST_P(FileSystemContract, ReadsAndWritesTheResolvedFileAtOffsets) {
  fixture->makeFile("Radio.b90", "abcd");
  OpenResult opened = fixture->fileSystem().openFile(resolveIn(*fixture, "RADIO.B90").systemPath,
                                                     FileAccess::readWrite);
  ASSERT_EQ(opened.fault, FileFault::none);
  EXPECT_EQ(opened.length, 4);
  OpenFile& file = *opened.file;
  EXPECT_EQ(readAll(file), "abcd");
  std::array<std::uint8_t, 2> two{};
  // A request that meets the end delivers what there is; past it nothing,
  // and no fault.
  EXPECT_EQ(file.readAt(3, two).count, 1);
  EXPECT_EQ(two[0], 'd');
  EXPECT_EQ(file.readAt(4, two).count, 0);
  EXPECT_EQ(file.readAt(100, two).fault, FileFault::none);
  // Past the end a write lengthens the file; within it, it replaces.
  const TransferResult written = file.writeAt(6, requestBytes("yz"));
  EXPECT_EQ(written.count, 2);
  EXPECT_EQ(written.fault, FileFault::none);
  EXPECT_EQ(file.writeAt(1, requestBytes("BC")).count, 2);
  // What was written is put on the medium; the file stays open and as it was.
  EXPECT_EQ(file.flushToMedium(), FileFault::none);
  EXPECT_EQ(fixture->readFile("Radio.b90"), std::string("aBCd\0\0yz", 8));
  EXPECT_EQ(readAll(file), std::string("aBCd\0\0yz", 8));
  // Cut back to a length, what lay beyond it is gone.
  EXPECT_EQ(file.cutTo(5), FileFault::none);
  EXPECT_EQ(readAll(file), std::string("aBCd\0", 5));
  EXPECT_EQ(file.close(), FileFault::none);
  EXPECT_EQ(file.close(), FileFault::none);  // once only
  EXPECT_EQ(fixture->readFile("Radio.b90"), std::string("aBCd\0", 5));

  // A file given up without close() is closed all the same, its bytes kept.
  OpenResult again = fixture->fileSystem().openFile(resolveIn(*fixture, "RADIO.B90").systemPath,
                                                    FileAccess::writeOnly);
  ASSERT_EQ(again.fault, FileFault::none);
  EXPECT_EQ(again.length, 5);
  EXPECT_EQ(again.file->writeAt(0, requestBytes("A")).count, 1);
  EXPECT_EQ(again.file->flushToMedium(), FileFault::none);  // writing only is enough
  again.file.reset();
  EXPECT_EQ(fixture->readFile("Radio.b90"), std::string("ABCd\0", 5));
}

TEST_P(FileSystemContract, AReadOnlyMarkGrantsReadingOnly) {
  fixture->makeFile("LOCKED.B90", "xyz", {.readOnly = true});
  const ResolvedEntry entry = resolveIn(*fixture, "LOCKED.B90");
  ASSERT_EQ(entry.kind, EntryKind::ordinaryFile);
  EXPECT_EQ(fixture->fileSystem().openFile(entry.systemPath, FileAccess::readWrite).fault,
            FileFault::accessDenied);
  EXPECT_EQ(fixture->fileSystem().openFile(entry.systemPath, FileAccess::writeOnly).fault,
            FileFault::accessDenied);
  OpenResult opened = fixture->fileSystem().openFile(entry.systemPath, FileAccess::readOnly);
  ASSERT_EQ(opened.fault, FileFault::none);
  EXPECT_EQ(readAll(*opened.file), "xyz");
  const TransferResult written = opened.file->writeAt(0, requestBytes("ab"));
  EXPECT_EQ(written.count, 0);
  EXPECT_EQ(written.fault, FileFault::accessDenied);
  EXPECT_EQ(opened.file->close(), FileFault::none);
  EXPECT_EQ(fixture->readFile("LOCKED.B90"), "xyz");
}

TEST_P(FileSystemContract, OpensNothingButAnOrdinaryFile) {
  // Whatever the path resolved to: the system's own check of what it opened.
  fixture->makeDirectory("Data");
  const struct {
    const char* typed;
    FileFault fault;
  } rows[] = {
      {"MISSING.B90", FileFault::notFound},
      {"DATA", FileFault::other},
      {"DATA\\", FileFault::other},
  };
  for (const auto& row : rows) {
    for (FileAccess access : {FileAccess::readWrite, FileAccess::writeOnly, FileAccess::readOnly}) {
      const OpenResult opened =
          fixture->fileSystem().openFile(resolveIn(*fixture, row.typed).systemPath, access);
      EXPECT_EQ(opened.fault, row.fault) << row.typed;
      EXPECT_EQ(opened.file, nullptr) << row.typed;
    }
  }
}

TEST_P(FileSystemContract, AFileGoneBeforeItsOpenIsNotMadeAnew) {
  // Found, then removed by another program before the open: the open tells
  // a missing file from a missing directory, for every access, and makes
  // nothing.
  fixture->makeDirectory("Data");
  fixture->makeFile("Data/RADIO.B90", "found");
  const ResolvedEntry found = resolveIn(*fixture, "DATA\\RADIO.B90");
  ASSERT_EQ(found.kind, EntryKind::ordinaryFile);
  const struct {
    const char* removed;
    FileFault fault;
  } rows[] = {
      {"Data/RADIO.B90", FileFault::notFound},
      {"Data", FileFault::pathNotFound},
  };
  for (const auto& row : rows) {
    fixture->remove(row.removed);
    for (FileAccess access : {FileAccess::readWrite, FileAccess::writeOnly, FileAccess::readOnly}) {
      const OpenResult opened = fixture->fileSystem().openFile(found.systemPath, access);
      EXPECT_EQ(opened.fault, row.fault) << row.removed;
      EXPECT_EQ(opened.file, nullptr) << row.removed;
    }
    EXPECT_EQ(fixture->readFile("Data/RADIO.B90"), std::nullopt) << row.removed;
  }
}

TEST_P(FileSystemContract, TheCurrentDirectorysNamesAreTakenAsTheyAre) {
  // A name no typed component could make (lower case, long, a blank).
  fixture->makeDirectory("Long name.of dir");
  fixture->makeFile("Long name.of dir/RADIO.B90", "in the long one");
  FullPath path = fixture->directory();
  path.directories.push_back("Long name.of dir");
  path.fromCurrentDirectory = path.directories.size();
  path.text += "Long name.of dir\\RADIO.B90";
  path.fileName = "RADIO.B90";
  const ResolvedEntry entry = resolveEntry(path, fixture->fileSystem());
  ASSERT_EQ(entry.kind, EntryKind::ordinaryFile);
  OpenResult opened = fixture->fileSystem().openFile(entry.systemPath, FileAccess::readOnly);
  ASSERT_NE(opened.file, nullptr);
  EXPECT_EQ(readAll(*opened.file), "in the long one");
}

INSTANTIATE_TEST_SUITE_P(Fake, FileSystemContract,
                         ::testing::Values(FixtureMaker{"Fake", makeFakeFixture}), fixtureName);

}  // namespace
}  // namespace talliros::support
