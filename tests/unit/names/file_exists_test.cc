// The existence test on the in-memory disk: real names in every case,
// sub-directories, hidden files, entries that are no ordinary files, and
// patterns.

#include "names/file_exists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "support/fake_file_system.h"
#include "support/faulty_file_system.h"
#include "support/report_text.h"
#include "termination/ending.h"

namespace talliros {
namespace {

class FileExists : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.setDrive('C', true, "work\\Scratch dir");
    const std::string here = "C:\\work\\Scratch dir\\";
    disk.addFile(here + "radio.b90", "r");
    disk.addFile(here + "RADIO.F90", "R");
    disk.addFile(here + "MiXeD.B90", "m");
    disk.addFile(here + "longfilename.b90", "l");
    disk.addFile(here + "Data\\inner.b90", "i");
    disk.addFile(here + "Data\\Sub\\deep.x", "d");
    disk.addDirectory(here + "folder.b90");
    // What a device, a FIFO or a link that leads nowhere is.
    disk.addOther(here + "device.b90");
    // Directories without any ordinary file.
    disk.addFile(here + "hidden\\SECRET.B90", "s", {.hidden = true});
    disk.addDirectory(here + "others\\inside");
    disk.addOther(here + "others\\PIPE");
    disk.addDirectory(here + "empty");
    disk.addFile(here + "long\\longfilename.b90", "l");
    disk.addFile("C:\\Top\\File.b90", "t");
  }

  support::FakeFileSystem disk;
};

TEST_F(FileExists, FindsOrdinaryFilesByTheirCapitals) {
  const struct {
    std::string name;
    bool exists;
  } rows[] = {
      // Real names in any case, typed in any case.
      {"radio.b90", true},
      {"RADIO.B90", true},
      {"Radio.b90", true},
      {"radio.f90", true},
      {"mixed.b90", true},
      {"MIXED.B90", true},
      {"nothere.b90", false},
      // Sub-directories typed in any case, with either separator.
      {"data\\inner.b90", true},
      {"DATA/INNER.B90", true},
      {"dAtA\\Inner.B90", true},
      {"data\\sub\\deep.x", true},
      {"Data/SUB\\Deep.X", true},
      {"data\\nothere.b90", false},
      {"inner.b90", false},
      {"nodir\\inner.b90", false},
      {"radio.b90\\inner.b90", false},
      // Absolute names: the typed components are looked up by their capitals.
      {"\\top\\file.b90", true},
      {"c:/TOP/FILE.B90", true},
      {"c:\\top\\", true},
      {"\\work\\scratch dir\\radio.b90", false},  // no such short name
      {"c:\\work\\", false},
      // Only ordinary files count.
      {"folder.b90", false},
      {"device.b90", false},
      {"data\\sub", false},
      {"hidden\\secret.b90", false},
      // Patterns, among real names that are valid short names only.
      {"*.b90", true},
      {"r?dio.b90", true},
      {"*.f90", true},
      {"*.zzz", false},
      {"l*.b90", false},  // longfilename.b90 is no short name
      {"long\\*.*", false},
      {"data\\*.*", true},
      {"data\\sub\\*.x", true},
      {"data\\sub\\*.b90", false},
      {"hidden\\*.*", false},
      {"others\\*.*", false},
      {"d*.b90", false},  // device.b90 is no ordinary file
      // A pattern in a directory component matches nothing.
      {"d?ta\\inner.b90", false},
      {"*\\inner.b90", false},
      {"data\\s*\\deep.x", false},
      // An empty file-name part asks for any ordinary file.
      {"", true},
      {".", true},
      {"data\\", true},
      {"data\\sub\\..", true},
      {"hidden\\", false},
      {"others\\", false},
      {"empty\\", false},
      {"empty\\..\\empty\\", false},
      {"nodir\\", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(fileExists(row.name, disk).isOrdinaryFile(), row.exists)
        << "name \"" << row.name << "\"";
  }
}

TEST(FileExistsOnFakeDisk, ANameTheRulesRefuseEndsTheProgramWithItsReport) {
  support::FakeFileSystem disk;
  disk.addFile("C:\\RADIO.B90", "x");
  const struct {
    const char* name;
    const char* message;
  } rows[] = {
      {"radiofile1.b90", "Bad file name"},
      {"radio:1.b90", "Bad file name"},
      {"..\\radio.b90", "Bad file name"},
      {"q:radio.b90", "Device unavailable"},
  };
  for (const auto& row : rows) {
    std::string said;
    try {
      fileExists(row.name, disk);
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitStatus(), 255) << row.name;
      said = "\r\n" + end.reportLine() + "\r\n";
    }
    EXPECT_TRUE(support::equalsWithAddresses(support::reportText(row.message), said))
        << row.name << ": " << said;
  }
}

// The report that the existence test of `name` ends the program with; ""
// when it comes back.
std::string reportOfTest(std::string_view name, FileSystem& files) {
  try {
    fileExists(name, files);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitStatus(), 255) << name;
    return "\r\n" + end.reportLine() + "\r\n";
  }
  return "";
}

// The existence test ends with the report of `message`, or comes back when
// that is empty.
void expectTestEnds(std::string_view name, FileSystem& files, std::string_view message,
                    const std::string& what) {
  const std::string said = reportOfTest(name, files);
  if (message.empty()) {
    EXPECT_EQ(said, "") << what;
  } else {
    EXPECT_TRUE(support::equalsWithAddresses(support::reportText(message), said))
        << what << ": " << said;
  }
}

TEST(FileExistsOnFakeDisk, AFailingDiskEndsTheTestWithItsError) {
  // Each lookup the walk makes, failing: never a name not found.
  const struct {
    const char* what;
    std::function<void(support::FakeFileSystem&)> fail;
    const char* typed;
    const char* message;  // "" for a test that comes back
  } rows[] = {
      {"the file asked for by name",
       [](auto& disk) { disk.failLookupOf("C:\\Work\\RADIO.B90", FileFault::ioError); },
       "radio.b90", "Device I/O error"},
      {"a directory of the path",
       [](auto& disk) { disk.failLookupOf("C:\\Work\\DATA", FileFault::noMedium); }, "data\\x.b90",
       "Disk not ready"},
      {"the current directory",
       [](auto& disk) { disk.failLookupOf("C:\\Work", FileFault::wrongMedium); }, "radio.b90",
       "Disk-media error"},
      {"the listing it must read",
       [](auto& disk) { disk.failListingOf("C:\\Work", FileFault::noDevice); }, "mixed.b90",
       "Device unavailable"},
      {"an entry of the listing that stands for the name",
       [](auto& disk) { disk.failLookupOf("C:\\Work\\MiXeD.B90", FileFault::ioError); },
       "mixed.b90", "Device I/O error"},
      {"the drive",
       [](auto& disk) {
         disk.setDrive('D', true, "");
         disk.failDrive('D', FileFault::noMedium);
       },
       "d:radio.b90", "Disk not ready"},
      // What the walk never asks about ends nothing.
      {"an entry whose name cannot stand for the typed one",
       [](auto& disk) { disk.failLookupOf("C:\\Work\\other.b90", FileFault::ioError); },
       "mixed.b90", ""},
      {"a listing that an exact name needs not",
       [](auto& disk) { disk.failListingOf("C:\\Work", FileFault::ioError); }, "radio.b90", ""},
  };
  for (const auto& row : rows) {
    support::FakeFileSystem disk;
    disk.setDrive('C', true, "Work");
    disk.addFile("C:\\Work\\RADIO.B90", "r");
    disk.addFile("C:\\Work\\MiXeD.B90", "m");
    disk.addFile("C:\\Work\\other.b90", "o");
    disk.addFile("C:\\Work\\DATA\\X.B90", "x");
    row.fail(disk);
    expectTestEnds(row.typed, disk, row.message, row.what);
  }
}

TEST(FileExistsOnFakeDisk, EachLookupInTurnFailingOnTheFaultyDisk) {
  // data\x.b90 in C:\Work: the current directory, DATA, then X.B90. A
  // refusal that is no failure of the disk is an entry not there: the
  // current directory's is no directory; X.B90's, the listing finds it.
  support::FakeFileSystem disk;
  disk.setDrive('C', true, "Work");
  disk.addFile("C:\\Work\\DATA\\X.B90", "x");
  const struct {
    int lookup;
    FileFault fault;
    const char* message;  // "": the test comes back with `exists`
    bool exists = false;
  } rows[] = {
      {1, FileFault::ioError, "Device I/O error"},
      {2, FileFault::noMedium, "Disk not ready"},
      {3, FileFault::wrongMedium, "Disk-media error"},
      {3, FileFault::noDevice, "Device unavailable"},
      {1, FileFault::accessDenied, ""},
      {3, FileFault::accessDenied, "", true},
  };
  for (const auto& row : rows) {
    const auto failing = [&](support::FaultyFileSystem& faulty) -> FileSystem& {
      faulty.failCall(support::FileCall::lookup, row.lookup, row.fault);
      return faulty;
    };
    support::FaultyFileSystem faulty(disk);
    expectTestEnds("data\\x.b90", failing(faulty), row.message,
                   "lookup " + std::to_string(row.lookup));
    if (*row.message == '\0') {
      support::FaultyFileSystem again(disk);
      EXPECT_EQ(fileExists("data\\x.b90", failing(again)).isOrdinaryFile(), row.exists)
          << row.lookup;
    }
  }
}

TEST(FileExistsOnFakeDisk, AnEmptyNameLooksForAnyFileInTheCurrentDirectory) {
  support::FakeFileSystem disk;
  disk.setDrive('C', true, "DATA");
  disk.addDirectory("C:\\DATA");
  EXPECT_FALSE(fileExists("", disk).isOrdinaryFile());
  disk.addFile("C:\\DATA\\NOTES", "", {.hidden = true});
  EXPECT_FALSE(fileExists("", disk).isOrdinaryFile());
  disk.addFile("C:\\DATA\\RADIO.B90", "x");
  EXPECT_TRUE(fileExists("", disk).isOrdinaryFile());
  EXPECT_TRUE(fileExists("c:", disk).isOrdinaryFile());
  EXPECT_FALSE(fileExists("\\", disk).isOrdinaryFile());
}

}  // namespace
}  // namespace talliros
