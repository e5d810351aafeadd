// The conversion pass on the in-memory disk: every entry of the layout
// converted in one read and one write, every other byte kept, short files
// lengthened, the file put on the medium and closed before "Process
// Complete", and a failure at any request leaving only whole entries behind.

#include "conversion/conversion_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "datafile/byte_file.h"
#include "support/data_files.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"
#include "support/faulty_file_system.h"
#include "support/report_text.h"

namespace talliros {
namespace {

using support::converted;
using support::differences;
using support::entryOffsets;
using support::FaultyFileSystem;
using support::FileCall;
using support::randomBytes;
using support::setWord;
using support::word;

// Plants channel values in random bytes, runs the pass over that file on an in-memory disk, and
// compares the result with what support::converted works out and the printed text with the strings
// built here. run() drives one pass and returns only its own output; a pass that fails throws
// ProgramEnd out of it instead. A FaultyFileSystem put around the disk counts the requests,
// records their order or makes a chosen one fail. The runs within a test share one ByteFile, and
// it must be closed when the test ends.
const std::string notice = "In this version of software, FCC ch. 80-399 are not supported. \r\n";

std::string processing(const ModelLayout& layout) {
  return std::string(layout.processingLine) + "\r\n";
}
const std::string complete = "Process Complete\r\n";

std::string reportOf(const std::string& message) { return support::reportText(message); }

// Random contents whose entries hold channels of every kind, in turn.
std::string plantedFile(const ModelLayout& layout, std::size_t size, unsigned seed) {
  static const unsigned kinds[] = {0x9800, 0x981F, 0x9820, 0x984F, 0x9850, 0x998F, 0x9990,
                                   0x97FF, 0x99E0, 0x9A2F, 0x9805, 0x9900, 0x0000, 0xFFFF};
  std::string bytes = randomBytes(size, seed);
  std::size_t kind = 0;
  for (std::size_t offset : entryOffsets(layout)) {
    // Stops at the first entry without room for both bytes: at size 151 an entry at offset 150 has
    // its first byte only and keeps what is there. Adding to the offset, not subtracting from the
    // size, keeps size 0 from wrapping round.
    if (offset + 1 >= size) break;
    setWord(bytes, offset, kinds[kind++ % std::size(kinds)]);
  }
  return bytes;
}

class ConversionPass : public ::testing::Test {
 protected:
  void SetUp() override {
    terminal.setOutputRedirected(true);
    terminal.setInputRedirected(true);
    terminal.setHasScreen(false);
    console.emplace(terminal, terminal.screen(), breakRequested);
  }
  void TearDown() override { EXPECT_EQ(file.handle, nullptr); }

  void write(const std::string& name, const std::string& bytes) {
    disk.addFile("C:\\" + name, bytes);
  }
  std::optional<std::string> read(const std::string& name) const {
    return disk.contents("C:\\" + name);
  }

  // Runs the pass as a fresh run and returns what it printed.
  std::string run(const ModelLayout& layout, const std::string& name, FileSystem& files) {
    // The terminal keeps the output of earlier runs in the same test, so this run's part is cut
    // off from here.
    const std::size_t before = terminal.output().size();
    runConversionPass(layout, fileExists(name, files), *console, files, file);
    console->betweenSteps();  // the program's next step, before which the pass's words go out
    return terminal.output().substr(before);
  }

  FakeTerminal terminal;
  BreakFlag breakRequested{false};
  std::optional<Console> console;
  // A member and not a local of run(), so that it outlives a pass that throws and can still be
  // closed.
  ByteFile file;
  support::FakeFileSystem disk;
};

const ModelLayout* const layouts[] = {&tk931Layout, &tk931hdLayout};

TEST_F(ConversionPass, ConvertsEveryEntryAndKeepsEveryOtherByte) {
  for (const ModelLayout* layout : layouts) {
    SCOPED_TRACE(layout->processingLine);
    // 3000 bytes is above the smallest length of both layouts, 478 and 2308, so no zeros are added
    // and the size stays.
    const std::string original = plantedFile(*layout, 3000, 1);
    write("radio.dat", original);
    // Several planted values lie in 0x9850 to 0x998F, yet the notice is expected once per run.
    EXPECT_EQ(run(*layout, "radio.dat", disk), processing(*layout) + notice + complete);
    const std::string once = *read("radio.dat");
    EXPECT_EQ(differences(once, converted(*layout, original)), "");

    // Outside the entries nothing changed, and the moved ones did move.
    std::vector<bool> isEntry(original.size(), false);
    for (std::size_t offset : entryOffsets(*layout)) isEntry[offset] = isEntry[offset + 1] = true;
    for (std::size_t i = 0; i < original.size(); ++i) {
      if (!isEntry[i]) {
        ASSERT_EQ(once[i], original[i]) << "offset " << i;
      }
    }
    // Entries 0 and 2 were planted with 0x9800 and 0x9820. Adding 0x01E0 gives 0x99E0 and 0x9A00,
    // the second with a carry into the high byte.
    EXPECT_EQ(word(once, entryOffsets(*layout)[0]), 0x99E0u);
    EXPECT_EQ(word(once, entryOffsets(*layout)[2]), 0x9A00u);

    // A second run changes nothing and tells about channels 80 to 399 again.
    EXPECT_EQ(run(*layout, "RADIO.DAT", disk), processing(*layout) + notice + complete);
    // Moved values land in 0x99E0 to 0x9A2F, outside the range that moves, so converting twice
    // does not shift them twice. The upper-case name reaches the same file.
    EXPECT_EQ(differences(read("radio.dat"), once), "");
  }
}

TEST_F(ConversionPass, AFileOfLowChannelsOnlyPrintsNoNotice) {
  std::string original = randomBytes(600, 2);
  unsigned channel = 0;
  // Steps of 3 over the 24 entries give channels 0 to 69, all below 80, so each one moves and none
  // calls for the notice.
  for (std::size_t offset : entryOffsets(tk931Layout))
    setWord(original, offset, 0x9800 + channel++ * 3);
  write("radio.b90", original);
  EXPECT_EQ(run(tk931Layout, "radio.b90", disk), processing(tk931Layout) + complete);
  const std::string after = *read("radio.b90");
  channel = 0;
  for (std::size_t offset : entryOffsets(tk931Layout)) {
    EXPECT_EQ(word(after, offset), 0x99E0 + channel++ * 3) << "offset " << offset;
  }
}

TEST_F(ConversionPass, OneUnsupportedEntryAmongMovedOnes) {
  std::string original = randomBytes(2308, 3);
  const auto offsets = entryOffsets(tk931hdLayout);
  for (std::size_t offset : offsets) setWord(original, offset, 0x9800);
  setWord(original, offsets[37], 0x9850);
  write("radio.f90", original);
  EXPECT_EQ(run(tk931hdLayout, "radio.f90", disk), processing(tk931hdLayout) + notice + complete);
  const std::string after = *read("radio.f90");
  ASSERT_EQ(after.size(), 2308u);
  // The unsupported entry keeps 0x9850, and the ones after it must still be moved: the pass goes
  // on past it.
  for (std::size_t e = 0; e < offsets.size(); ++e) {
    EXPECT_EQ(word(after, offsets[e]), e == 37 ? 0x9850u : 0x99E0u) << "entry " << e;
  }
}

TEST_F(ConversionPass, FilesOfTheSmallestLengthOrShorterEndAtIt) {
  const struct {
    const ModelLayout* layout;
    std::size_t size;
  } rows[] = {
      {&tk931Layout, 478},    {&tk931Layout, 477},    {&tk931Layout, 300},
      {&tk931Layout, 151},    {&tk931Layout, 0},      {&tk931hdLayout, 2308},
      {&tk931hdLayout, 2307}, {&tk931hdLayout, 1000}, {&tk931hdLayout, 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.layout->processingLine) + " " + std::to_string(row.size) +
                 " bytes");
    const std::string original = plantedFile(*row.layout, row.size, 4);
    write("short.bin", original);
    run(*row.layout, "short.bin", disk);
    EXPECT_EQ(differences(read("short.bin"), converted(*row.layout, original)), "");
  }

  // A 300-byte TK-931 file: converted below offset 300, zeros from there to 478.
  const std::string original = plantedFile(tk931Layout, 300, 5);
  write("radio.b90", original);
  run(tk931Layout, "radio.b90", disk);
  const std::string after = *read("radio.b90");
  ASSERT_EQ(after.size(), 478u);
  EXPECT_EQ(after.substr(0, 300), converted(tk931Layout, original).substr(0, 300));
  // 478 - 300 = 178 bytes are added. An entry lying wholly in them holds 0x0000, which the rule
  // leaves alone, so they stay zero.
  EXPECT_EQ(after.substr(300), std::string(178, '\0'));
  EXPECT_NE(word(after, 150), word(original, 150));  // entries below 300 were converted
}

TEST_F(ConversionPass, MakesOneReadAndOneWritePerEntry) {
  for (const ModelLayout* layout : layouts) {
    SCOPED_TRACE(layout->processingLine);
    write("radio.bin", plantedFile(*layout, 2500, 6));
    FaultyFileSystem counting(disk);
    run(*layout, "radio.bin", counting);
    const int entries = static_cast<int>(entryOffsets(*layout).size());
    EXPECT_EQ(counting.calls(FileCall::open), 1);
    EXPECT_EQ(counting.calls(FileCall::read), entries);
    EXPECT_EQ(counting.calls(FileCall::write), entries);
    EXPECT_EQ(counting.calls(FileCall::flush), 1);
    EXPECT_EQ(counting.calls(FileCall::close), 1);
  }
}

TEST_F(ConversionPass, EveryWriteThenTheFlushThenTheCloseThenProcessComplete) {
  for (const ModelLayout* layout : layouts) {
    SCOPED_TRACE(layout->processingLine);
    write("radio.bin", plantedFile(*layout, 2500, 9));
    FaultyFileSystem faulty(disk);
    std::vector<FileCall> calls;
    std::vector<bool> completeShown;  // for each request: whether it was already said
    const std::size_t before = terminal.output().size();
    faulty.onEachCall([&](FileCall call) {
      calls.push_back(call);
      // The search starts at this run's output; otherwise the first layout's "Process Complete"
      // would be found during the second.
      completeShown.push_back(terminal.output().find("Process Complete", before) !=
                              std::string::npos);
    });
    EXPECT_EQ(run(*layout, "radio.bin", faulty), processing(*layout) + notice + complete);
    // Searching backwards and taking base() gives the position just after the last write, so the
    // range from here to the end is everything that followed it.
    const auto lastWrite = std::find(calls.rbegin(), calls.rend(), FileCall::write).base();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), FileCall::write),
              static_cast<long>(entryOffsets(*layout).size()));
    EXPECT_EQ(std::vector<FileCall>(lastWrite, calls.end()),
              (std::vector<FileCall>{FileCall::flush, FileCall::close}));
    EXPECT_EQ(std::count(completeShown.begin(), completeShown.end(), true), 0);
  }
}

TEST_F(ConversionPass, AFailureLeavesOnlyWholeEntriesBehind) {
  using Fault = support::PlannedFault;
  const struct {
    const char* what;
    // Each fault names a request, which one of its kind fails and how. The open row plans three in
    // a row so that repeated tries fail too; a fourth value is the number of bytes a short write
    // takes.
    std::vector<Fault> faults;
    // Each entry is read and then written, so a fault at read or write n leaves n - 1 done: read 9
    // leaves 8. A half-written entry counts as not done: entry 6 must still hold 0x9805, without
    // the low byte of 0x99E5.
    std::size_t entriesDone;  // entries converted before the failure
    const char* message;
  } rows[] = {
      {"open locked",
       {{FileCall::open, 1, FileFault::sharingOrLock},
        {FileCall::open, 2, FileFault::sharingOrLock},
        {FileCall::open, 3, FileFault::sharingOrLock}},
       0,
       "Permission denied"},
      {"first read", {{FileCall::read, 1, FileFault::ioError}}, 0, "Device I/O error"},
      {"read of entry 9",
       {{FileCall::read, 9, FileFault::accessDenied}},
       8,
       "Path/File access error"},
      {"first write", {{FileCall::write, 1, FileFault::ioError}}, 0, "Device fault"},
      {"write of entry 2", {{FileCall::write, 2, FileFault::ioError}}, 1, "Device fault"},
      {"write of entry 5 took nothing", {{FileCall::write, 5, FileFault::none}}, 4, "Disk full"},
      {"write of entry 6 took its low byte only",
       {{FileCall::write, 6, FileFault::none, 1}},
       5,
       "Disk full"},
      {"write of entry 7 disk full", {{FileCall::write, 7, FileFault::diskFull}}, 6, "Disk full"},
      {"last write", {{FileCall::write, 24, FileFault::sharingOrLock}}, 23, "Permission denied"},
      {"close", {{FileCall::close, 1, FileFault::ioError}}, 24, "Device I/O error"},
      // Putting the file on the medium fails as a write does; every entry
      // reached the system before.
      {"flush i/o", {{FileCall::flush, 1, FileFault::ioError}}, 24, "Device fault"},
      {"flush disk full", {{FileCall::flush, 1, FileFault::diskFull}}, 24, "Disk full"},
      {"flush no medium", {{FileCall::flush, 1, FileFault::noMedium}}, 24, "Disk not ready"},
      {"flush locked", {{FileCall::flush, 1, FileFault::sharingOrLock}}, 24, "Permission denied"},
      {"flush refused", {{FileCall::flush, 1, FileFault::other}}, 24, "Path/File access error"},
  };
  std::string original = randomBytes(700, 8);
  // Channels 0 to 23 all move, so every converted entry differs from its original and a wrong
  // count shows in the comparison.
  unsigned channel = 0;
  for (std::size_t offset : entryOffsets(tk931Layout))
    setWord(original, offset, 0x9800 + channel++);

  for (const auto& row : rows) {
    write("radio.b90", original);
    FaultyFileSystem faulty(disk);
    planFaults(faulty, row.faults);
    const std::size_t before = terminal.output().size();
    std::optional<ProgramEnd> end;
    try {
      run(tk931Layout, "radio.b90", faulty);
    } catch (ProgramEnd& raised) {
      end = std::move(raised);
    }
    ASSERT_TRUE(end.has_value()) << row.what;
    EXPECT_EQ(end->exitStatus(), 255) << row.what;
    // The report is carried by the ProgramEnd and not printed by the pass, so it is joined to the
    // output here with a line end on each side.
    const std::string said = terminal.output().substr(before) + "\r\n" + end->reportLine() + "\r\n";
    // Neither the notice nor "Process Complete" is expected, even in the flush and close rows
    // where all 24 entries were written.
    EXPECT_TRUE(support::equalsWithAddresses(processing(tk931Layout) + reportOf(row.message), said))
        << row.what << ": " << said;
    // The ending's close, which reports nothing more.
    EXPECT_FALSE(closeAtEnd(file).has_value()) << row.what;
    EXPECT_EQ(differences(read("radio.b90"), converted(tk931Layout, original, row.entriesDone)), "")
        << row.what;
  }
}

}  // namespace
}  // namespace talliros
