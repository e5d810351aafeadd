// The data file on the in-memory disk: entries read and written at 1-based
// positions in one request each, the ends of the file, refused positions,
// the open's rules and fallbacks, the one entry it resolves, every
// refusal's message, an entry the medium takes only half of put back, and
// a written file put on the medium before every close.

#include "datafile/byte_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/data_files.h"
#include "support/fake_file_system.h"
#include "support/faulty_file_system.h"
#include "support/report_text.h"
#include "termination/ending.h"

namespace talliros {
namespace {

using support::FaultyFileSystem;
using support::FileCall;
using support::randomBytes;

// The report of a run-time error as the program prints it, line ends included.
std::string reportOf(const std::string& message) { return support::reportText(message); }

// The report that the step ends the program with, as the ending prints it;
// nothing when the step comes back.
std::optional<std::string> reportOfStep(const std::function<void()>& step) {
  // Just ProgramEnd is caught; an exception of another type passes through and fails the test.
  try {
    step();
  } catch (const ProgramEnd& end) {
    return "\r\n" + end.reportLine() + "\r\n";
  }
  return std::nullopt;
}

// The working directory of drive C.
const std::string here = "C:\\WORK\\";

// The entry of a file's bytes at a 1-based position, as the file layer
// reads it: 0 past the end.
ChannelEntry entryOf(const std::string& bytes, std::size_t position) {
  const auto at = [&bytes](std::size_t offset) {
    return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : std::uint8_t{0};
  };
  return {at(position - 1), at(position)};
}

// Writes the entry read at the position back with a new low byte, as the
// pass writes an entry back.
void replaceLowByte(ByteFile& file, Position position, std::uint8_t low) {
  const ChannelEntry was = readEntryAt(file, position);
  writeEntryAt(file, position, {low, was.high}, was);
}

// Marks each flush and each close on stderr, where a death test sees them
// among what the program printed, in order.
void markFlushesAndCloses(FaultyFileSystem& files, std::string& said) {
  // The text is captured by reference, so it has to outlive the calls made through the file
  // system. Opens, reads, writes and the rest leave no mark, which keeps the compared text down to
  // the order of flush, close and report.
  files.onEachCall([&said](FileCall call) {
    if (call != FileCall::flush && call != FileCall::close) return;
    said += call == FileCall::flush ? "[flush]" : "[close]";
  });
}

class ByteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With WORK as the working directory of C, a bare name such as "data.b90" is looked for in
    // C:\WORK.
    disk.setDrive('C', true, "WORK");
    disk.addFile(here + "data.b90", hundred);
  }

  void TearDown() override {
    // Covers tests that end with the file still open, such as the one that opens it again after a
    // refusal.
    if (file.handle) closeByteFile(file);
  }

  // As the program opens a typed name: the existence test, then the open.
  ByteFile& open(std::string_view name, FileSystem& files) {
    openByteFile(file, fileExists(name, files), files);
    return file;
  }

  // The step ends the program with the report of `message`; then the
  // ending's close of the data file (when the failure left it open) works
  // and reports nothing more.
  void expectReport(const std::function<void()>& step, const std::string& message,
                    const std::string& what) {
    const std::optional<std::string> said = reportOfStep(step);
    // A failed assertion leaves this helper but not the calling test, whose loop goes on to its
    // next row.
    ASSERT_TRUE(said.has_value()) << what << ": the step came back";
    EXPECT_TRUE(support::equalsWithAddresses(reportOf(message), *said)) << what << ": " << *said;
    // The close must both succeed and stay silent. It also frees the file, so a caller can open
    // another right after this helper.
    EXPECT_FALSE(closeAtEnd(file).has_value()) << what;
  }

  std::optional<std::string> contents(const std::string& name) const {
    return disk.contents(here + name);
  }
  // The file must exist, as the optional is used unchecked.
  std::size_t size(const std::string& name) const { return contents(name)->size(); }

  // The fixed seed gives the same bytes in every run. SetUp copies them to the disk, and tests
  // compare with this unchanged copy.
  const std::string hundred = randomBytes(100, 7);
  support::FakeFileSystem disk;
  ByteFile file;
};

TEST_F(ByteFileTest, ReadsAndWritesEntriesAtOneBasedPositions) {
  FaultyFileSystem counting(disk);
  ByteFile& data = open("data.b90", counting);
  // With nothing refused, the first access asked for is granted, and it allows both reading and
  // writing.
  EXPECT_EQ(data.access, FileAccess::readWrite);
  EXPECT_EQ(readEntryAt(data, 1), entryOf(hundred, 1));
  EXPECT_EQ(readEntryAt(data, 50), entryOf(hundred, 50));  // no alignment is asked for
  // Position 99 is the last one that lies wholly inside the 100 bytes, at offsets 98 and 99.
  EXPECT_EQ(readEntryAt(data, 99), entryOf(hundred, 99));
  // The last argument is what the entry held before the write. It has to be right for a write that
  // may stop halfway; here both writes go through whole.
  writeEntryAt(data, 1, {0, 0x7F}, entryOf(hundred, 1));
  writeEntryAt(data, 51, {0xFF, 0x41}, entryOf(hundred, 51));
  // One request for each entry read or written.
  EXPECT_EQ(counting.calls(FileCall::read), 3);
  EXPECT_EQ(counting.calls(FileCall::write), 2);
  closeByteFile(data);
  EXPECT_EQ(data.handle, nullptr);

  // Position 1 maps to offsets 0 and 1, position 51 to offsets 50 and 51, low byte first.
  // Comparing the whole string also shows that no neighbour was touched.
  std::string expected = hundred;
  expected[0] = '\0';
  expected[1] = '\x7f';
  expected[50] = '\xff';
  expected[51] = 'A';
  EXPECT_EQ(contents("data.b90"), expected);
  closeByteFile(data);  // nothing open: nothing happens
}

TEST_F(ByteFileTest, PastTheEndReadsGiveZeroAndWritesLengthenTheFile) {
  FaultyFileSystem counting(disk);
  ByteFile& data = open("data.b90", counting);
  // The last byte and nothing: the high byte is asked for on its own and
  // reads as 0.
  EXPECT_EQ(readEntryAt(data, 100), (ChannelEntry{static_cast<std::uint8_t>(hundred[99]), 0}));
  EXPECT_EQ(counting.calls(FileCall::read), 2);
  EXPECT_EQ(readEntryAt(data, 101), ChannelEntry{});
  EXPECT_EQ(readEntryAt(data, 5000), ChannelEntry{});
  EXPECT_EQ(counting.calls(FileCall::read), 4);
  EXPECT_EQ(size("data.b90"), 100u);

  writeEntryAt(data, 101, {0x11, 0x12}, {});
  EXPECT_EQ(size("data.b90"), 102u);
  writeEntryAt(data, 199, {0x21, 0x22}, {});
  EXPECT_EQ(size("data.b90"), 200u);
  EXPECT_EQ(counting.calls(FileCall::write), 2);  // positions 103 to 198 are not the program's
  EXPECT_EQ(readEntryAt(data, 199), (ChannelEntry{0x21, 0x22}));
  EXPECT_EQ(readEntryAt(data, 201), ChannelEntry{});
  closeByteFile(data);

  const std::string bytes = *contents("data.b90");
  EXPECT_EQ(bytes.substr(0, 100), hundred);
  EXPECT_EQ(bytes.substr(100, 2), "\x11\x12");
  EXPECT_EQ(bytes.substr(198), "\x21\x22");
}

TEST_F(ByteFileTest, AReadThatStopsShortAsksForTheRest) {
  // The system may deliver less than it holds; only a read that delivers
  // nothing is the end of the file.
  FaultyFileSystem faulty(disk);
  // Read number 1 moves one byte though the file holds both. Taking that for the end of the file
  // would give a high byte of 0 instead of the byte at offset 11.
  faulty.moveOnly(FileCall::read, 1, 1);
  ByteFile& data = open("data.b90", faulty);
  EXPECT_EQ(readEntryAt(data, 11), entryOf(hundred, 11));
  EXPECT_EQ(faulty.calls(FileCall::read), 2);
  closeByteFile(data);
}

TEST_F(ByteFileTest, RefusesPositionsBelowOne) {
  ByteFile& data = file;
  // The lowest 32-bit value is among the rows because taking 1 from it to get an offset overflows
  // in 32-bit arithmetic; the position has to be refused before that.
  const struct {
    const char* what;
    std::function<void()> step;
  } rows[] = {
      {"read 0", [&] { readEntryAt(data, 0); }},
      {"read -1", [&] { readEntryAt(data, -1); }},
      {"write 0",
       [&] {
         writeEntryAt(data, 0, {1, 1}, {});
       }},
      {"write -1",
       [&] {
         writeEntryAt(data, -1, {1, 1}, {});
       }},
      {"write lowest",
       [&] {
         writeEntryAt(data, INT32_MIN, {1, 1}, {});
       }},
  };
  for (const auto& row : rows) {
    // Each row opens the file afresh, as expectReport closes it after the refusal.
    open("data.b90", disk);
    expectReport(row.step, "Bad record number", row.what);
  }
  // A refused write must leave the bytes alone, not fall back on the start of the file.
  EXPECT_EQ(contents("data.b90"), hundred);
  EXPECT_EQ(disk.openHandles(), 0);
}

TEST_F(ByteFileTest, RefusesNamesTheOpenCannotUse) {
  const struct {
    const char* name;
    const char* message;
  } rows[] = {
      {"", "Bad file name"},  // an empty name asks for any file: a pattern
      {"*.b90", "Bad file name"},
      {"d?ta.b90", "Bad file name"},  // the existence test would find data.b90
      {"radiofile1.b90", "Bad file name"},
      {"q:data.b90", "Device unavailable"},
      {"nodir\\data.b90", "Path not found"},
      {"data.b90\\x.b90", "Path not found"},
  };
  for (const auto& row : rows) {
    expectReport([&] { open(row.name, disk); }, row.message,
                 "name \"" + std::string(row.name) + "\"");
  }
  EXPECT_EQ(disk.names(here), std::vector<std::string>{"data.b90"});
}

TEST_F(ByteFileTest, OpensOneFileAtATime) {
  for (const char* name : {"data.b90", "other.b90"}) {
    open("data.b90", disk);
    expectReport([&] { openByteFile(file, fileExists(name, disk), disk); }, "File already open",
                 name);
  }
  EXPECT_EQ(disk.names(here), std::vector<std::string>{"data.b90"});
  ByteFile& again = open("DATA.B90", disk);
  EXPECT_NE(again.handle, nullptr);
}

TEST_F(ByteFileTest, FindsTheRealFileWhateverCaseIsTyped) {
  ByteFile& data = open("Data.B90", disk);
  replaceLowByte(data, 1, 'x');
  closeByteFile(data);
  // A name taken for missing would have been created as DATA.B90, giving a second entry here.
  EXPECT_EQ(disk.names(here), std::vector<std::string>{"data.b90"});
  EXPECT_EQ(contents("data.b90")->front(), 'x');
}

TEST_F(ByteFileTest, WritesTheOneOrdinaryFileTheNameResolvesTo) {
  // Inside this test these enumerators hide the fixture's `file` member, so the open file is
  // reached through `data`.
  enum Kind { file, directory, other, hidden };
  // Three choices are tried in turn: the typed spelling, the name in capitals, then the first in
  // byte order. Capitals sort before small letters, so "Mix.b90" comes before "mIX.B90" and
  // "mix.b90". An entry that is a directory, hidden or no file is passed over for the next choice.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, Kind>> entries;
    const char* typed;  // the file name, in MIX
    const char* written;
  } rows[] = {
      {"the name as typed wins",
       {{"Mix.b90", file}, {"MIX.B90", file}, {"mix.b90", file}},
       "mix.b90",
       "mix.b90"},
      {"else the name in capitals",
       {{"Mix.b90", file}, {"MIX.B90", file}, {"mix.b90", file}},
       "miX.b90",
       "MIX.B90"},
      {"else the first in byte order",
       {{"mix.b90", file}, {"mIX.B90", file}, {"Mix.b90", file}},
       "miX.b90",
       "Mix.b90"},
      {"a typed name that is no file",
       {{"mix.b90", other}, {"Mix.b90", file}},
       "mix.b90",
       "Mix.b90"},
      {"a name in capitals that is no file",
       {{"MIX.B90", other}, {"mix.b90", file}},
       "Mix.b90",
       "mix.b90"},
      {"a directory in capitals",
       {{"MIX.B90", directory}, {"mix.b90", file}},
       "Mix.b90",
       "mix.b90"},
      {"a hidden file in capitals", {{"MIX.B90", hidden}, {"mix.b90", file}}, "Mix.b90", "mix.b90"},
      {"a first variant that is no file",
       {{"MIX.b90", other}, {"mix.b90", file}},
       "Mix.b90",
       "mix.b90"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears the previous row's directory; adding the entries below makes it anew.
    disk.remove(here + "MIX");
    for (const auto& [name, kind] : row.entries) {
      const std::string path = here + "MIX\\" + name;
      if (kind == directory) disk.addDirectory(path);
      if (kind == other) disk.addOther(path);
      // Each file holds its own name, so afterwards the contents tell which one was written.
      if (kind == file || kind == hidden) disk.addFile(path, name, {.hidden = kind == hidden});
    }
    ByteFile& data = open(std::string("mix\\") + row.typed, disk);
    // Replaces the first character alone: if MIX.B90 was chosen, it now holds "#IX.B90".
    replaceLowByte(data, 1, '#');
    closeByteFile(data);
    for (const auto& [name, kind] : row.entries) {
      // Directories and other entries have no contents to compare; the count below covers them.
      if (kind != file && kind != hidden) continue;
      const std::string expected = name == row.written ? "#" + name.substr(1) : name;
      EXPECT_EQ(disk.contents(here + "MIX\\" + name), expected) << name;
    }
    EXPECT_EQ(disk.names(here + "MIX").size(), row.entries.size()) << "an entry was created";
  }
}

TEST_F(ByteFileTest, AnEntryThatIsNoOrdinaryFileIsRefusedAndNothingMade) {
  disk.addDirectory(here + "FOLDER.B90");
  disk.addOther(here + "Device.b90");  // a device, a FIFO, a link that leads nowhere
  disk.addFile(here + "SECRET.B90", "s", {.hidden = true});
  // Taken before the attempts. A name wrongly treated as missing would add an entry in capitals,
  // or replace one.
  const std::vector<std::string> before = disk.names(here);
  for (const char* name : {"folder.b90", "device.b90", "secret.b90"}) {
    expectReport([&] { open(name, disk); }, "Path/File access error", name);
    EXPECT_EQ(disk.names(here), before) << name;
  }
  EXPECT_EQ(contents("SECRET.B90"), "s");
}

TEST_F(ByteFileTest, OpensTheEntryTheExistenceTestFoundWithoutLookingAgain) {
  // Asking for less access goes to the entry resolved at first; a missing
  // one is not opened at all, nor made.
  disk.addFile(here + "LOCKED.B90", "lk", {.readOnly = true});
  FaultyFileSystem locked(disk);
  const NamedEntry lockedEntry = fileExists("locked.b90", locked);
  const int lookups = locked.calls(FileCall::lookup);
  openByteFile(file, lockedEntry, locked);
  closeByteFile(file);
  EXPECT_EQ(locked.calls(FileCall::open), 3);
  EXPECT_EQ(locked.calls(FileCall::lookup), lookups);

  FaultyFileSystem missing(disk);
  const NamedEntry missingEntry = fileExists("new.b90", missing);
  ASSERT_EQ(missingEntry.entry.kind, EntryKind::missing);
  const int before = missing.calls(FileCall::lookup);
  expectReport([&] { openByteFile(file, missingEntry, missing); }, "File not found", "missing");
  EXPECT_EQ(missing.calls(FileCall::open), 0);
  EXPECT_EQ(missing.calls(FileCall::lookup), before);
  EXPECT_EQ(disk.names(here), (std::vector<std::string>{"LOCKED.B90", "data.b90"}));
}

TEST_F(ByteFileTest, AnotherEntryOfTheNameMadeBeforeTheOpenIsLeftAlone) {
  // Between the existence test and the open, another program makes an
  // entry that the name would now resolve to first, or removes the one
  // that was found: the open still goes to the real path that was found,
  // and makes nothing there.
  disk.addFile(here + "radio.b90", "lower");
  const NamedEntry found = fileExists("radio.b90", disk);
  ASSERT_TRUE(found.isOrdinaryFile());
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::pair<std::string, std::string>> after;  // every file, sorted by name
    const char* report;                                      // the open's; empty for none
  };
  const std::vector<Case> cases = {
      {"a capitals twin appears",
       [&] { disk.addFile(here + "RADIO.B90", "upper"); },
       {{"RADIO.B90", "upper"}, {"data.b90", hundred}, {"radio.b90", "LOwer"}},
       ""},
      {"the found file is gone, a twin appears",
       [&] {
         disk.remove(here + "radio.b90");
         disk.addFile(here + "RADIO.B90", "upper");
       },
       {{"RADIO.B90", "upper"}, {"data.b90", hundred}},
       "File not found"},
      {"the found file is gone",
       [&] { disk.remove(here + "radio.b90"); },
       {{"data.b90", hundred}},
       "File not found"},
  };
  for (const Case& row : cases) {
    for (const std::string& name : disk.names(here)) disk.remove(here + name);
    disk.addFile(here + "data.b90", hundred);
    disk.addFile(here + "radio.b90", "lower");
    FaultyFileSystem meanwhile(disk);
    meanwhile.beforeNextOpen(row.change);
    const auto converted = [&] {
      openByteFile(file, found, meanwhile);
      writeEntryAt(file, 1, {'L', 'O'}, {});
      closeByteFile(file);
    };
    if (*row.report == '\0') {
      converted();
    } else {
      expectReport(converted, row.report, row.what);
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : disk.names(here)) files.emplace_back(name, *contents(name));
    EXPECT_EQ(files, row.after) << row.what;
  }
}

TEST_F(ByteFileTest, ADirectoryGoneBeforeTheOpenIsAPathNotFound) {
  disk.addFile(here + "Sub\\radio.b90", "r");
  const NamedEntry found = fileExists("sub\\radio.b90", disk);
  ASSERT_TRUE(found.isOrdinaryFile());
  disk.remove(here + "Sub");
  expectReport([&] { openByteFile(file, found, disk); }, "Path not found", "directory gone");
  EXPECT_EQ(disk.names(here), (std::vector<std::string>{"data.b90"}));
}

TEST_F(ByteFileTest, AMissingFileIsNotFoundAndNothingIsMade) {
  disk.addDirectory(here + "Sub");
  for (const char* name : {"new.b90", "sub\\inner.x", "c:radio."}) {
    expectReport([&] { open(name, disk); }, "File not found", name);
  }
  EXPECT_EQ(disk.names(here), (std::vector<std::string>{"Sub", "data.b90"}));
  EXPECT_EQ(disk.names(here + "Sub"), std::vector<std::string>{});
  EXPECT_EQ(disk.openHandles(), 0);
}

TEST_F(ByteFileTest, AFileMarkedReadOnlyIsOpenedForReadingOnly) {
  disk.addFile(here + "LOCKED.B90", hundred, {.readOnly = true});
  FaultyFileSystem counting(disk);
  ByteFile& data = open("locked.b90", counting);
  EXPECT_EQ(data.access, FileAccess::readOnly);
  // The open steps down one access at a time and keeps the first that is granted.
  EXPECT_EQ(counting.openAccesses(),
            (std::vector<FileAccess>{FileAccess::readWrite, FileAccess::writeOnly,
                                     FileAccess::readOnly}));
  EXPECT_EQ(readEntryAt(data, 1), entryOf(hundred, 1));
  EXPECT_EQ(readEntryAt(data, 99), entryOf(hundred, 99));
  expectReport([&] { writeEntryAt(data, 1, {}, entryOf(hundred, 1)); }, "Path/File access error",
               "within");
  // Needed again because the refused write above ended with the file closed.
  open("locked.b90", disk);
  // Lengthening is refused as well, so the file keeps its 100 bytes.
  expectReport([&] { writeEntryAt(data, 101, {}, {}); }, "Path/File access error", "past the end");
  EXPECT_EQ(contents("LOCKED.B90"), hundred);
}

TEST_F(ByteFileTest, AnAccessRefusalAsksForWritingOnlyThenReadingOnly) {
  // All three kinds of refusal lead to the next access, alone or mixed. One refusal ends in
  // writing only, two in reading only.
  const struct {
    std::vector<FileFault> refusals;
    FileAccess granted;
  } rows[] = {
      {{FileFault::accessDenied}, FileAccess::writeOnly},
      {{FileFault::sharingOrLock}, FileAccess::writeOnly},
      {{FileFault::writeProtected}, FileAccess::writeOnly},
      {{FileFault::accessDenied, FileFault::accessDenied}, FileAccess::readOnly},
      {{FileFault::sharingOrLock, FileFault::writeProtected}, FileAccess::readOnly},
  };
  for (const auto& row : rows) {
    FaultyFileSystem faulty(disk);
    for (std::size_t i = 0; i < row.refusals.size(); ++i) {
      // Requests count from 1, so refusals at indexes 0 and 1 hit the first two opens and the
      // third is let through.
      faulty.failCall(FileCall::open, static_cast<int>(i) + 1, row.refusals[i]);
    }
    ByteFile& data = open("data.b90", faulty);
    EXPECT_EQ(data.access, row.granted);
    // The access kept in the file must match the one last asked of the system.
    EXPECT_EQ(faulty.openAccesses().back(), row.granted);
    EXPECT_EQ(faulty.calls(FileCall::open), static_cast<int>(row.refusals.size()) + 1);
    closeByteFile(data);
  }
}

TEST_F(ByteFileTest, EveryRefusalEndsWithItsMessage) {
  using Fault = support::PlannedFault;
  enum class Step { open, read, write, close };
  const struct {
    const char* what;
    const char* name;
    std::vector<Fault> faults;
    Step step;
    const char* message;
  } rows[] = {
      // The open.
      {"every access refused",
       "data.b90",
       {{FileCall::open, 1, FileFault::accessDenied},
        {FileCall::open, 2, FileFault::accessDenied},
        {FileCall::open, 3, FileFault::accessDenied}},
       Step::open,
       "Path/File access error"},
      {"every access locked",
       "data.b90",
       {{FileCall::open, 1, FileFault::sharingOrLock},
        {FileCall::open, 2, FileFault::sharingOrLock},
        {FileCall::open, 3, FileFault::sharingOrLock}},
       Step::open,
       "Permission denied"},
      {"reading only locked",
       "data.b90",
       {{FileCall::open, 1, FileFault::accessDenied},
        {FileCall::open, 2, FileFault::accessDenied},
        {FileCall::open, 3, FileFault::sharingOrLock}},
       Step::open,
       "Permission denied"},
      {"no directory",
       "data.b90",
       {{FileCall::open, 1, FileFault::pathNotFound}},
       Step::open,
       "Path not found"},
      {"no handle",
       "data.b90",
       {{FileCall::open, 1, FileFault::noFreeHandle}},
       Step::open,
       "Too many files"},
      {"open other",
       "data.b90",
       {{FileCall::open, 1, FileFault::other}},
       Step::open,
       "Path/File access error"},
      {"open disk full",
       "data.b90",
       {{FileCall::open, 1, FileFault::diskFull}},
       Step::open,
       "Path/File access error"},
      {"open i/o",
       "data.b90",
       {{FileCall::open, 1, FileFault::ioError}},
       Step::open,
       "Device I/O error"},
      {"open no device",
       "data.b90",
       {{FileCall::open, 1, FileFault::noDevice}},
       Step::open,
       "Device unavailable"},
      {"open no medium",
       "data.b90",
       {{FileCall::open, 1, FileFault::noMedium}},
       Step::open,
       "Disk not ready"},
      {"open wrong medium",
       "data.b90",
       {{FileCall::open, 1, FileFault::wrongMedium}},
       Step::open,
       "Disk-media error"},
      // Gone since it was found: nothing is made in its place.
      {"gone before the open",
       "data.b90",
       {{FileCall::open, 1, FileFault::notFound}},
       Step::open,
       "File not found"},
      {"gone after an access refusal",
       "data.b90",
       {{FileCall::open, 1, FileFault::accessDenied}, {FileCall::open, 2, FileFault::notFound}},
       Step::open,
       "File not found"},
      {"its directory gone after an access refusal",
       "data.b90",
       {{FileCall::open, 1, FileFault::sharingOrLock},
        {FileCall::open, 2, FileFault::accessDenied},
        {FileCall::open, 3, FileFault::pathNotFound}},
       Step::open,
       "Path not found"},
      // Reading.
      {"the rest of a short read i/o",
       "data.b90",
       {{FileCall::read, 1, FileFault::none, 1}, {FileCall::read, 2, FileFault::ioError}},
       Step::read,
       "Device I/O error"},
      {"read i/o",
       "data.b90",
       {{FileCall::read, 1, FileFault::ioError}},
       Step::read,
       "Device I/O error"},
      {"read refused",
       "data.b90",
       {{FileCall::read, 1, FileFault::accessDenied}},
       Step::read,
       "Path/File access error"},
      {"read locked",
       "data.b90",
       {{FileCall::read, 1, FileFault::sharingOrLock}},
       Step::read,
       "Permission denied"},
      {"read no medium",
       "data.b90",
       {{FileCall::read, 1, FileFault::noMedium}},
       Step::read,
       "Disk not ready"},
      {"read no device",
       "data.b90",
       {{FileCall::read, 1, FileFault::noDevice}},
       Step::read,
       "Device unavailable"},
      {"read other",
       "data.b90",
       {{FileCall::read, 1, FileFault::other}},
       Step::read,
       "Path/File access error"},
      // Writing.
      {"write took nothing",
       "data.b90",
       {{FileCall::write, 1, FileFault::none}},
       Step::write,
       "Disk full"},
      {"write took the low byte only",
       "data.b90",
       {{FileCall::write, 1, FileFault::none, 1}},
       Step::write,
       "Disk full"},
      {"write disk full",
       "data.b90",
       {{FileCall::write, 1, FileFault::diskFull}},
       Step::write,
       "Disk full"},
      {"write i/o",
       "data.b90",
       {{FileCall::write, 1, FileFault::ioError}},
       Step::write,
       "Device fault"},
      {"write refused",
       "data.b90",
       {{FileCall::write, 1, FileFault::accessDenied}},
       Step::write,
       "Path/File access error"},
      {"write locked",
       "data.b90",
       {{FileCall::write, 1, FileFault::sharingOrLock}},
       Step::write,
       "Permission denied"},
      {"write-protected",
       "data.b90",
       {{FileCall::write, 1, FileFault::writeProtected}},
       Step::write,
       "Permission denied"},
      {"write no device",
       "data.b90",
       {{FileCall::write, 1, FileFault::noDevice}},
       Step::write,
       "Device unavailable"},
      {"write wrong medium",
       "data.b90",
       {{FileCall::write, 1, FileFault::wrongMedium}},
       Step::write,
       "Disk-media error"},
      // Closing.
      {"close refused",
       "data.b90",
       {{FileCall::close, 1, FileFault::accessDenied}},
       Step::close,
       "Path/File access error"},
      {"close locked",
       "data.b90",
       {{FileCall::close, 1, FileFault::sharingOrLock}},
       Step::close,
       "Permission denied"},
      {"close i/o",
       "data.b90",
       {{FileCall::close, 1, FileFault::ioError}},
       Step::close,
       "Device I/O error"},
  };
  for (const auto& row : rows) {
    FaultyFileSystem faulty(disk);
    planFaults(faulty, row.faults);
    const auto run = [&] {
      open(row.name, faulty);
      if (row.step == Step::read) readEntryAt(file, 7);
      if (row.step == Step::write) writeEntryAt(file, 7, {}, entryOf(hundred, 7));
      closeByteFile(file);
    };
    expectReport(run, row.message, row.what);
    EXPECT_EQ(contents("data.b90"), hundred) << row.what;
    EXPECT_EQ(disk.openHandles(), 0) << row.what;
    EXPECT_EQ(disk.names(here), std::vector<std::string>{"data.b90"}) << row.what;
  }
}

TEST_F(ByteFileTest, AnEntryWhoseLowByteAloneIsTakenIsPutBack) {
  // As a file grows into a full medium, a write may take the low byte only:
  // the entry goes back to what it was, the file back to its old length.
  const struct {
    // Restoring takes a different request on each side of the end. Position 100 has its low byte
    // at offset 99, inside the file, so the old byte is written back. At 101 and 150 the low byte
    // itself lengthened the file, to 101 or 150 bytes, so the file is cut back to 100.
    const char* what;
    Position position;
    std::vector<FileCall> after;  // the requests after the short write
  } rows[] = {
      {"inside the file", 11, {FileCall::write, FileCall::flush, FileCall::close}},
      {"across its end", 100, {FileCall::write, FileCall::flush, FileCall::close}},
      {"at its end", 101, {FileCall::cut, FileCall::flush, FileCall::close}},
      {"past its end", 150, {FileCall::cut, FileCall::flush, FileCall::close}},
  };
  for (const auto& row : rows) {
    FaultyFileSystem faulty(disk);
    // The second write is the one cut short, to one byte; the first is the whole entry written
    // before it.
    faulty.moveOnly(FileCall::write, 2, 1);
    std::vector<FileCall> calls;
    const auto entries = [&] {
      open("data.b90", faulty);
      // A whole entry before it stays written.
      writeEntryAt(file, 1, {0xAA, 0xBB}, entryOf(hundred, 1));
      // Recording starts after the first write, so the first request in the list is the short
      // write itself.
      faulty.onEachCall([&](FileCall call) { calls.push_back(call); });
      writeEntryAt(file, row.position, {0xCC, 0xDD}, entryOf(hundred, row.position));
    };
    expectReport(entries, "Disk full", row.what);
    std::string expected = hundred;
    expected[0] = '\xaa';
    expected[1] = '\xbb';
    EXPECT_EQ(contents("data.b90"), expected) << row.what;
    ASSERT_FALSE(calls.empty()) << row.what;
    // Skips the short write. The flush follows the repair because the earlier whole entry still
    // has to reach the medium.
    EXPECT_EQ(std::vector<FileCall>(calls.begin() + 1, calls.end()), row.after) << row.what;
    // Brings back the original bytes, undoing the entry written at position 1.
    disk.addFile(here + "data.b90", hundred);
  }
}

TEST_F(ByteFileTest, AnEntryTheLengthLimitWouldCutIsNotWrittenAtAll) {
  // The system cuts a write at the process's limit on a file's length, and
  // would take the low byte alone: the entry is not written at all, so that
  // it needs no put-back, which could fail as well (here it would).
  const struct {
    const char* what;
    std::int64_t limit;  // the first offset the process may not write
    Position position;
    bool written;
  } rows[] = {
      {"one byte past its low byte", 11, 11, false},
      {"at its low byte", 10, 11, false},
      {"past the end, one byte past its low byte", 151, 151, false},
      {"right after it", 12, 11, true},
  };
  for (const auto& row : rows) {
    disk.addFile(here + "data.b90", hundred);
    FaultyFileSystem faulty(disk);
    faulty.limitLength(row.limit);
    if (!row.written) faulty.failCall(FileCall::write, 2, FileFault::ioError);
    std::vector<FileCall> calls;
    const auto entries = [&] {
      open("data.b90", faulty);
      writeEntryAt(file, 1, {0xAA, 0xBB}, entryOf(hundred, 1));
      faulty.onEachCall([&](FileCall call) { calls.push_back(call); });
      writeEntryAt(file, row.position, {0xCC, 0xDD}, entryOf(hundred, row.position));
      closeByteFile(file);
    };
    std::string expected = hundred;
    expected[0] = '\xaa';
    expected[1] = '\xbb';
    if (row.written) {
      entries();
      expected[10] = '\xcc';
      expected[11] = '\xdd';
      EXPECT_EQ(calls, (std::vector<FileCall>{FileCall::write, FileCall::flush, FileCall::close}))
          << row.what;
    } else {
      expectReport(entries, "Disk full", row.what);
      EXPECT_EQ(calls, (std::vector<FileCall>{FileCall::flush, FileCall::close})) << row.what;
    }
    EXPECT_EQ(contents("data.b90"), expected) << row.what;
  }
}

TEST_F(ByteFileTest, AReportIsPrintedOnceAndTheFileClosed) {
  // A refused position leaves the file open for the ending sequence, whose
  // close then works; a refused read closes the file itself first.
  for (const bool refusedRead : {false, true}) {
    FaultyFileSystem faulty(disk);
    faulty.failCall(FileCall::read, 1, FileFault::ioError);
    // Position 0 is refused before any read is made, so the planned read failure isn't reached in
    // that case.
    const auto run = [&] { readEntryAt(open("data.b90", faulty), refusedRead ? 7 : 0); };
    const std::optional<std::string> said = reportOfStep(run);
    ASSERT_TRUE(said.has_value());
    EXPECT_TRUE(support::equalsWithAddresses(
        reportOf(refusedRead ? "Device I/O error" : "Bad record number"), *said))
        << *said;
    // The handle tells which side has to close the file: still set after a refused position,
    // already cleared after a refused read.
    EXPECT_EQ(file.handle != nullptr, !refusedRead);
    // The ending's close comes after the report and reports nothing more.
    EXPECT_FALSE(closeAtEnd(file).has_value());
    EXPECT_EQ(file.handle, nullptr);
    EXPECT_EQ(disk.openHandles(), 0);
    // One close in both cases, made by the ending or by the failing read, but not by both.
    EXPECT_EQ(faulty.calls(FileCall::close), 1);
  }
  // A close refused at the end is reported once, and the file let go.
  FaultyFileSystem faulty(disk);
  // With nothing written there is no flush, so the failing close is the first thing to go wrong.
  faulty.failCall(FileCall::close, 1, FileFault::ioError);
  open("data.b90", faulty);
  const std::optional<ProgramEnd> end = closeAtEnd(file);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->exitStatus(), 255);
  EXPECT_TRUE(support::equalsWithAddresses(reportOf("Device I/O error"),
                                           "\r\n" + end->reportLine() + "\r\n"));
  // A failed close still clears the handle, which is why asking again finds nothing to do and
  // gives no second report.
  EXPECT_EQ(file.handle, nullptr);
  EXPECT_FALSE(closeAtEnd(file).has_value());
}

TEST_F(ByteFileTest, AFileWrittenToIsPutOnTheMediumRightBeforeItIsClosed) {
  // The rows share one ByteFile. The first writes and the others don't, so the record of having
  // written must not carry over from one opening to the next.
  const struct {
    const char* what;
    std::function<void(ByteFile&)> use;
    std::vector<FileCall> closing;  // the requests of the close
  } rows[] = {
      {"written, then read",
       [](ByteFile& data) {
         writeEntryAt(data, 11, {1, 2}, {});
         readEntryAt(data, 1);
       },
       {FileCall::flush, FileCall::close}},
      {"only read",
       [](ByteFile& data) {
         readEntryAt(data, 11);
         readEntryAt(data, 200);
       },
       {FileCall::close}},
      {"nothing done", [](ByteFile&) {}, {FileCall::close}},
  };
  for (const auto& row : rows) {
    FaultyFileSystem faulty(disk);
    std::vector<FileCall> calls;
    faulty.onEachCall([&](FileCall call) { calls.push_back(call); });
    ByteFile& data = open("data.b90", faulty);
    row.use(data);
    // The number of requests made by the open and the use; those from here on belong to the close.
    const auto used = static_cast<std::ptrdiff_t>(calls.size());
    closeByteFile(data);
    EXPECT_EQ(std::vector<FileCall>(calls.begin() + used, calls.end()), row.closing) << row.what;
  }
  // The next file opened starts with nothing written.
  FaultyFileSystem faulty(disk);
  closeByteFile(open("data.b90", faulty));
  // A flush depends on a write having been made, not on the file having been opened for writing.
  EXPECT_EQ(faulty.calls(FileCall::flush), 0);
}

TEST_F(ByteFileTest, AFailedFlushIsAFailedWriteAndTheFileIsClosedFirst) {
  // These are the messages of a failed write: an I/O error reads "Device fault" here, where a
  // failing close would say "Device I/O error".
  const struct {
    FileFault fault;
    const char* message;
  } rows[] = {
      {FileFault::ioError, "Device fault"},
      {FileFault::diskFull, "Disk full"},
      {FileFault::noMedium, "Disk not ready"},
      {FileFault::wrongMedium, "Disk-media error"},
      {FileFault::noDevice, "Device unavailable"},
      {FileFault::writeProtected, "Permission denied"},
      {FileFault::sharingOrLock, "Permission denied"},
      {FileFault::accessDenied, "Path/File access error"},
      {FileFault::other, "Path/File access error"},
  };
  // The entry was written before the flush failed, so it is expected in the file. The disk isn't
  // reset between rows, as each writes the same two bytes.
  std::string entryWritten = hundred;
  entryWritten[10] = '\xaa';
  entryWritten[11] = '\xbb';
  for (const auto& row : rows) {
    std::string said;
    FaultyFileSystem faulty(disk);
    faulty.failCall(FileCall::flush, 1, row.fault);
    markFlushesAndCloses(faulty, said);
    const auto run = [&] {
      open("data.b90", faulty);
      writeEntryAt(file, 11, {0xAA, 0xBB}, entryOf(hundred, 11));
      closeByteFile(file);
    };
    const std::optional<std::string> report = reportOfStep(run);
    ASSERT_TRUE(report.has_value()) << row.message;
    // The marks were added as the calls happened, before the end was caught, so the report rightly
    // comes last.
    said += *report;
    // Reported once: the ending does not meet the file again.
    EXPECT_FALSE(closeAtEnd(file).has_value()) << row.message;
    // The close must follow even though the flush failed, or the handle would stay open.
    EXPECT_TRUE(support::equalsWithAddresses("[flush][close]" + reportOf(row.message), said))
        << row.message << ": " << said;
    EXPECT_EQ(contents("data.b90"), entryWritten) << row.message;
  }
}

TEST_F(ByteFileTest, EveryEndingPutsWhatWasWrittenOnTheMedium) {
  using Fault = support::PlannedFault;
  enum class End { userBreak, leftOpenByAReport, failedWrite };
  const std::string refusedPosition = reportOf("Bad record number");
  // Where an entry was written first, the failing write is number 2 and a flush comes before the
  // close; in the last row nothing was taken, so there is none. A report that comes before the
  // ending's close can be followed by a second one. A failed write closes the file itself and
  // reports its own failure: "Disk full" stands although the flush failed with an I/O error.
  const struct {
    const char* what;
    bool written;  // an entry at positions 11 and 12 before the end
    std::vector<Fault> faults;
    End end;
    int status;
    std::string output;
  } rows[] = {
      {"a break", true, {}, End::userBreak, 0, "*Break*[flush][close]"},
      {"a break, the flush failing",
       true,
       {{FileCall::flush, 1, FileFault::ioError}},
       End::userBreak,
       255,
       "*Break*[flush][close]" + reportOf("Device fault")},
      {"a break, nothing written", false, {}, End::userBreak, 0, "*Break*[close]"},
      // A refused position leaves the file to the ending.
      {"a report", true, {}, End::leftOpenByAReport, 255, refusedPosition + "[flush][close]"},
      {"a report, the flush failing",
       true,
       {{FileCall::flush, 1, FileFault::diskFull}},
       End::leftOpenByAReport,
       255,
       refusedPosition + "[flush][close]" + reportOf("Disk full")},
      // A failed write closes the file itself, after the flush, and reports
      // its own failure.
      {"a failed write",
       true,
       {{FileCall::write, 2, FileFault::ioError}},
       End::failedWrite,
       255,
       "[flush][close]" + reportOf("Device fault")},
      {"a failed write, the flush failing",
       true,
       {{FileCall::write, 2, FileFault::diskFull}, {FileCall::flush, 1, FileFault::ioError}},
       End::failedWrite,
       255,
       "[flush][close]" + reportOf("Disk full")},
      {"a write taking nothing first",
       false,
       {{FileCall::write, 1, FileFault::none}},
       End::failedWrite,
       255,
       "[close]" + reportOf("Disk full")},
  };
  for (const auto& row : rows) {
    // Restores the original bytes, which rows with a written entry have changed.
    disk.addFile(here + "data.b90", hundred);
    std::string said;
    FaultyFileSystem faulty(disk);
    planFaults(faulty, row.faults);
    markFlushesAndCloses(faulty, said);
    const auto run = [&] {
      open("data.b90", faulty);
      if (row.written) writeEntryAt(file, 11, {0xAA, 0xBB}, entryOf(hundred, 11));
      // Ends the run by a throw, so the write below isn't reached.
      if (row.end == End::userBreak) breakProgram();
      // Position 13 lets the planned write failure happen; position 0 is refused before any
      // request and leaves the file open.
      writeEntryAt(file, row.end == End::failedWrite ? 13 : 0, {1, 1}, entryOf(hundred, 13));
    };
    // The end as the ending sequence says it, then its close of the file.
    ProgramEnd end = ProgramEnd::normalEnd();
    // The end is kept, not acted on, because the file's close has to come after the words are
    // printed, as it does in the ending sequence.
    try {
      run();
    } catch (ProgramEnd& raised) {
      end = std::move(raised);
    }
    said += end.reason() == EndReason::userBreak ? "*Break*" : "\r\n" + end.reportLine() + "\r\n";
    int status = end.exitStatus();
    // A failure in this close adds its own report and replaces the status, so a break that would
    // end with 0 ends with 255. After a failed write the file is already closed, and this does
    // nothing.
    if (const std::optional<ProgramEnd> failed = closeAtEnd(file)) {
      said += "\r\n" + failed->reportLine() + "\r\n";
      status = failed->exitStatus();
    }
    EXPECT_EQ(status, row.status) << row.what;
    EXPECT_TRUE(support::equalsWithAddresses(row.output, said)) << row.what << ": " << said;
    std::string expected = hundred;
    // The entry written before the end stays in the file however the program ended, even where the
    // flush failed.
    if (row.written) {
      expected[10] = '\xaa';
      expected[11] = '\xbb';
    }
    EXPECT_EQ(contents("data.b90"), expected) << row.what;
  }
}

}  // namespace
}  // namespace talliros
