// The existence test on the real file system: a scratch directory as the
// working directory, holding real names in every case, sub-directories,
// hidden entries, links and a FIFO.

#include "app/file_exists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "platform/posix_file_system.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"
#include "support/faulty_file_system.h"

namespace talliros {
namespace {

namespace fs = std::filesystem;

class FileExists : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.write("radio.b90", "r");
    scratch.write("RADIO.F90", "R");
    scratch.write("MiXeD.B90", "m");
    scratch.write("longfilename.b90", "l");
    fs::create_directories(scratch.path() + "/Data/Sub");
    scratch.write("Data/inner.b90", "i");
    scratch.write("Data/Sub/deep.x", "d");
    fs::create_directory(scratch.path() + "/folder.b90");
    fs::create_symlink("radio.b90", scratch.path() + "/link.b90");
    fs::create_symlink("nowhere.b90", scratch.path() + "/dang.b90");
    ASSERT_EQ(mkfifo((scratch.path() + "/fifo.b90").c_str(), 0600), 0);
    // Directories without any ordinary file.
    fs::create_directory(scratch.path() + "/hidden");
    scratch.write("hidden/.secret.b90", "s");
    scratch.write("hidden/.b90", "s");
    fs::create_directories(scratch.path() + "/others/inside");
    fs::create_symlink("nowhere", scratch.path() + "/others/dangling");
    ASSERT_EQ(mkfifo((scratch.path() + "/others/pipe").c_str(), 0600), 0);
    fs::create_directory(scratch.path() + "/empty");
    fs::create_directory(scratch.path() + "/long");
    scratch.write("long/longfilename.b90", "l");
  }

  // The scratch directory as a typed absolute name: "\tmp\tlAbC123".
  std::string typedScratch(char separator) const {
    std::string typed = scratch.path();
    for (char& c : typed) {
      if (c == '/') c = separator;
    }
    return typed;
  }

  fakes::ScratchDirectory scratch;
  PosixFileSystem disk;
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
      // Absolute names.
      {typedScratch('\\') + "\\radio.b90", true},
      {typedScratch('/') + "/RADIO.B90", true},
      {"c:" + typedScratch('\\') + "\\data\\inner.b90", true},
      {"C:" + typedScratch('/') + "/data/nothere.b90", false},
      // Only regular files, after following links, are ordinary files.
      {"folder.b90", false},
      {"dang.b90", false},
      {"fifo.b90", false},
      {"link.b90", true},
      {"data\\sub", false},
      // Patterns, among real names that are valid short names only.
      {"*.b90", true},
      {"r?dio.b90", true},
      {"*.f90", true},
      {"*.zzz", false},
      {"l*.b90", true},  // link.b90; longfilename.b90 is no short name
      {"long\\*.*", false},
      {"long\\l*.b90", false},
      {"data\\*.*", true},
      {"data\\sub\\*.x", true},
      {"data\\sub\\*.b90", false},
      {"hidden\\*.*", false},
      {"hidden\\*.b90", false},
      {"others\\*.*", false},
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
  static FakeTerminal terminal;  // the console keeps it after the test
  terminal.setOutputRedirected(true);
  terminal.setInputRedirected(true);
  terminal.setHasScreen(false);
  terminal.setCopyOutputToStderr(true);
  initConsole(terminal);
  fakes::FakeFileSystem disk;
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
    EXPECT_EXIT(fileExists(row.name, disk), ::testing::ExitedWithCode(255),
                std::string("^\r\n") + row.message +
                    " in line No line number in module TALLIROS at address [0-9A-F]{4}:[0-9A-F]{4}"
                    "\r\n$")
        << row.name;
  }
}

TEST(FileExistsOnFakeDisk, AnEmptyNameLooksForAnyFileInTheCurrentDirectory) {
  fakes::FakeFileSystem disk;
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
