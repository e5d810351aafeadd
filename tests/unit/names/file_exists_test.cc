// The existence test on the in-memory disk: real names in every case,
// sub-directories, hidden files, entries that are no ordinary files, and
// patterns.

#include "names/file_exists.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_file_system.h"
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
    EXPECT_EQ(fileExists(row.name, disk), row.exists) << "name \"" << row.name << "\"";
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

TEST(FileExistsOnFakeDisk, AnEmptyNameLooksForAnyFileInTheCurrentDirectory) {
  support::FakeFileSystem disk;
  disk.setDrive('C', true, "DATA");
  disk.addDirectory("C:\\DATA");
  EXPECT_FALSE(fileExists("", disk));
  disk.addFile("C:\\DATA\\NOTES", "", {.hidden = true});
  EXPECT_FALSE(fileExists("", disk));
  disk.addFile("C:\\DATA\\RADIO.B90", "x");
  EXPECT_TRUE(fileExists("", disk));
  EXPECT_TRUE(fileExists("c:", disk));
  EXPECT_FALSE(fileExists("\\", disk));
}

}  // namespace
}  // namespace talliros
