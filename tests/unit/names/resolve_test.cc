// The one walk from a full path to its entry, on the in-memory disk: which
// entry each component reaches, and what the path resolves to when none
// does. The real disks run a few of these cases in the file system
// contract.

#include "names/resolve.h"

#include <gtest/gtest.h>

#include <string>

#include "names/full_path.h"
#include "support/fake_file_system.h"
#include "support/faulty_file_system.h"

namespace talliros {
namespace {

class ResolveEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.setDrive('C', true, "Work");
    disk.addFile(here + "Radio.b90", "mixed");
    disk.addFile(here + "radio.b90", "lower");
    disk.addFile(here + "exact\\RADIO.B90");
    disk.addFile(here + "exact\\Radio.b90");
    disk.addDirectory(here + "Data");
    disk.addFile(here + "DATA");  // a file gives way to a directory of the name
    disk.addFile(here + "Data\\x");
    disk.addDirectory(here + "serve\\RADIO.B90");  // and a directory to a file
    disk.addFile(here + "serve\\radio.b90");
    disk.addDirectory(here + "kinds\\FOLDER.B90");
    disk.addOther(here + "kinds\\Dev.b90");
    disk.addFile(here + "kinds\\SECRET.B90", "", {.hidden = true});
    disk.addFile(here + "kinds\\Long name.b90");
    disk.addFile(here + "kinds\\Zed.b90");
    disk.addDirectory(here + "Long Directory");
    disk.setShortName(here + "Long Directory", "LONGDI~1");
    disk.addFile(here + "Long Directory\\x.b90");
    disk.addFile(here + "Long Directory\\Radio data.b90");
    disk.setShortName(here + "Long Directory\\Radio data.b90", "RADIOD~1.B90");
    disk.addFile(here + "blank\\My radio.b90");
    disk.setShortName(here + "blank\\My radio.b90", "MYRADI~1.B90");
    disk.addFile(here + "blank\\My data\\x");
    disk.setShortName(here + "blank\\My data", "MYDATA~1");
    disk.addFile(here + "Locked\\RADIO.B90");
    disk.addFile(here + "Locked\\My radio.b90");
    disk.setShortName(here + "Locked\\My radio.b90", "MYRADI~1.B90");
    disk.addFile(here + "Locked\\other.b90");
    disk.addDirectory(here + "Locked\\SUB");
    disk.setListable(here + "Locked", false);
  }

  // A typed name and what it resolves to: the kind, and the entry's real
  // path after C:\\Work\\ (empty: none).
  struct Row {
    const char* typed;
    EntryKind kind;
    const char* path;
  };

  void expectResolves(const Row& row) {
    const ResolvedEntry entry = resolve(row.typed);
    EXPECT_EQ(entry.kind, row.kind) << row.typed;
    const std::string expected = *row.path == '\0' ? "" : here + row.path;
    EXPECT_EQ(entry.systemPath, expected) << row.typed;
  }

  ResolvedEntry resolve(const std::string& typed) {
    const FullPathOutcome built = buildFullPath(typed, disk);
    EXPECT_EQ(built.error, 0) << typed;
    return resolveEntry(built.path, disk);
  }

  const std::string here = "C:\\Work\\";
  support::FakeFileSystem disk;
};

TEST_F(ResolveEntry, EachComponentReachesOneEntry) {
  const Row rows[] = {
      // The name spelt as typed first, then the name in capitals, else the
      // first in byte order of the names whose capitals are the component.
      {"radio.b90", EntryKind::ordinaryFile, "radio.b90"},
      {"Radio.b90", EntryKind::ordinaryFile, "Radio.b90"},
      {"exact\\radio.b90", EntryKind::ordinaryFile, "exact\\RADIO.B90"},
      {"rADIO.B90", EntryKind::ordinaryFile, "Radio.b90"},
      // Directories among directories, the file name among ordinary files.
      {"data\\x", EntryKind::ordinaryFile, "Data\\x"},
      {"serve\\radio.b90", EntryKind::ordinaryFile, "serve\\radio.b90"},
      // Else the entry of that name of another kind.
      {"kinds\\folder.b90", EntryKind::directory, "kinds\\FOLDER.B90"},
      {"kinds\\dev.b90", EntryKind::other, "kinds\\Dev.b90"},
      {"kinds\\secret.b90", EntryKind::other, "kinds\\SECRET.B90"},
      // A pattern reaches ordinary files whose names are short ones.
      {"kinds\\*.b90", EntryKind::ordinaryFile, "kinds\\Zed.b90"},
      {"kinds\\l*.*", EntryKind::missing, "kinds\\L*.*"},
      {"k*\\zed.b90", EntryKind::noDirectory, ""},
      // An entry whose own name is no short name is reached by its short one.
      {"longdi~1\\x.b90", EntryKind::ordinaryFile, "LONGDI~1\\x.b90"},
      {"longdi~1\\r*.b90", EntryKind::ordinaryFile, "LONGDI~1\\RADIOD~1.B90"},
      {"long directory\\x.b90", EntryKind::noDirectory, ""},  // LONG DIR.ECT
      // A name the rules accept is reached by the short name kept beside it too.
      {"blank\\my radio.b90", EntryKind::ordinaryFile, "blank\\My radio.b90"},
      {"blank\\myradi~1.b90", EntryKind::ordinaryFile, "blank\\MYRADI~1.B90"},
      {"blank\\my data\\x", EntryKind::ordinaryFile, "blank\\My data\\x"},
      {"blank\\mydata~1\\x", EntryKind::ordinaryFile, "blank\\MYDATA~1\\x"},
      // A directory that may not be listed: its entries by their exact names.
      {"locked\\radio.b90", EntryKind::ordinaryFile, "Locked\\RADIO.B90"},
      {"locked\\sub\\", EntryKind::directory, "Locked\\SUB"},
      {"locked\\myradi~1.b90", EntryKind::ordinaryFile, "Locked\\MYRADI~1.B90"},
      {"locked\\other.b90", EntryKind::ordinaryFile, "Locked\\other.b90"},
      {"locked\\Other.b90", EntryKind::missing, "Locked\\OTHER.B90"},
      {"locked\\*.b90", EntryKind::missing, "Locked\\*.B90"},
      // What is not there: where the file would be made, or no directory.
      {"new.b90", EntryKind::missing, "NEW.B90"},
      {"data\\", EntryKind::directory, "Data"},
      {"nodir\\x", EntryKind::noDirectory, ""},
      {"radio.b90\\x", EntryKind::noDirectory, ""},
  };
  for (const Row& row : rows) expectResolves(row);
}

TEST_F(ResolveEntry, TheCurrentDirectorysNamesAreUsedAsTheyAre) {
  // Never by their capitals, and each must still be a directory.
  disk.addFile("C:\\work\\RADIO.B90");
  EXPECT_EQ(resolve("RADIO.B90").systemPath, here + "Radio.b90");
  disk.setCurrentDirectory('C', {"Work", "Data", "x"});
  EXPECT_EQ(resolve("radio.b90").kind, EntryKind::noDirectory);
  disk.setCurrentDirectory('C', {"Gone"});
  EXPECT_EQ(resolve("radio.b90").kind, EntryKind::noDirectory);
  disk.setDrive('D', true, "");
  disk.addFile("D:\\r.b90");
  EXPECT_EQ(resolve("d:r.b90").systemPath, "D:\\r.b90");
}

TEST_F(ResolveEntry, EachDirectoryThatCanServeIsTriedInTurn) {
  // In the order of the file name's; the first through which the rest of
  // the path reaches an ordinary file is taken, else the first one's answer.
  disk.addDirectory(here + "two\\Data");
  disk.addFile(here + "two\\data\\radio.b90", "r");
  disk.addDirectory(here + "none\\Data");
  disk.addDirectory(here + "none\\data");
  disk.addDirectory(here + "none\\data\\RADIO.B90\\sub");
  disk.addDirectory(here + "deep\\A\\b");
  disk.addFile(here + "deep\\a\\B\\x.b90", "x");
  disk.addLink(here + "link\\d", here + "two\\Data");
  disk.addLink(here + "link\\D", here + "two\\data");
  const Row rows[] = {
      {"two\\data\\radio.b90", EntryKind::ordinaryFile, "two\\data\\radio.b90"},
      {"two\\Data\\radio.b90", EntryKind::ordinaryFile, "two\\data\\radio.b90"},
      {"two\\DATA\\radio.b90", EntryKind::ordinaryFile, "two\\data\\radio.b90"},
      {"deep\\A\\b\\x.b90", EntryKind::ordinaryFile, "deep\\a\\B\\x.b90"},
      {"link\\d\\radio.b90", EntryKind::ordinaryFile, "link\\D\\radio.b90"},
      // None reaches one: the answer through the first.
      {"none\\Data\\radio.b90", EntryKind::missing, "none\\Data\\RADIO.B90"},
      {"none\\DATA\\radio.b90\\sub\\x", EntryKind::noDirectory, ""},
      {"none\\data\\radio.b90\\", EntryKind::directory, "none\\data\\RADIO.B90"},
  };
  for (const Row& row : rows) expectResolves(row);
}

TEST_F(ResolveEntry, LinksToOneDirectoryUnderManyNamesAreTriedOnce) {
  // d and D both lead back to the directory they are in: every path of
  // them leads to the same places, so each is tried once at each step and
  // the lookups grow with the path, not with the number of ways through.
  disk.addLink(here + "loop\\d", here + "loop");
  disk.addLink(here + "loop\\D", here + "loop");
  std::string typed = "loop\\";
  for (int i = 0; i < 20; ++i) typed += "d\\";
  support::FaultyFileSystem counting(disk);
  const FullPathOutcome built = buildFullPath(typed + "radio.b90", counting);
  ASSERT_EQ(built.error, 0);
  const ResolvedEntry entry = resolveEntry(built.path, counting);
  EXPECT_EQ(entry.kind, EntryKind::missing);
  EXPECT_EQ(entry.systemPath, here + typed + "RADIO.B90");
  EXPECT_LT(counting.calls(support::FileCall::lookup), 20 * 10);
}

TEST_F(ResolveEntry, ADiskFailingThroughOneCandidateEndsTheWalk) {
  disk.addDirectory(here + "two\\Data");
  disk.addFile(here + "two\\data\\radio.b90");
  disk.failListingOf(here + "two\\Data", FileFault::ioError);
  const ResolvedEntry entry = resolve("two\\Data\\Radio.b90");
  EXPECT_EQ(entry.kind, EntryKind::diskFailed);
  EXPECT_EQ(entry.failure, FileFault::ioError);
}

TEST_F(ResolveEntry, ASystemThatComparesNamesItsOwnWayIsAskedForEachName) {
  // Its answer stands for names; patterns keep the program's own rule.
  disk.addFile(here + "grille.b90");
  disk.compareNamesBy([](std::string_view wanted, std::string_view real) {
    if (wanted == "GRILLE.B90") return real == "Radio.b90";
    return wanted == "X" && (real == "Data" || real == "x");
  });
  EXPECT_EQ(resolve("grille.b90").systemPath, here + "Radio.b90");
  EXPECT_EQ(resolve("radio.b90").kind, EntryKind::missing);
  EXPECT_EQ(resolve("x\\x").systemPath, here + "Data\\x");
  EXPECT_EQ(resolve("g*.b90").systemPath, here + "grille.b90");
}

}  // namespace
}  // namespace talliros
