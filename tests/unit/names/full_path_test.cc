// How a typed name becomes a full path, and which names are refused, on an
// in-memory disk whose drive C has a chosen current directory.

#include "names/full_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

constexpr int badName = errors::badFileName;
constexpr int noDevice = errors::deviceUnavailable;

struct PathCase {
  std::string name;
  std::optional<std::string> currentDirectory;  // of drive C; nothing: cannot be had
  int error;
  std::string path;  // when error is 0
};

std::string repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

std::vector<PathCase> pathCases() {
  const std::string data = "DATA";
  return {
      // The typical run.
      {"radio.b90", data, 0, "C:\\DATA\\RADIO.B90"},
      {"RADIO.B90", data, 0, "C:\\DATA\\RADIO.B90"},
      {"Radio.B90", "", 0, "C:\\RADIO.B90"},

      // Drives: C in either case, relative or absolute; anything else is unknown.
      {"c:radio.b90", data, 0, "C:\\DATA\\RADIO.B90"},
      {"C:radio.b90", data, 0, "C:\\DATA\\RADIO.B90"},
      {"c:\\radio.b90", data, 0, "C:\\RADIO.B90"},
      {"C:/radio.b90", data, 0, "C:/RADIO.B90"},
      {"C:", data, 0, "C:\\DATA\\"},
      {"c:", "", 0, "C:\\"},
      {"A:", data, noDevice, ""},
      {"A:radio.b90", data, noDevice, ""},
      {"q:radio.b90", data, noDevice, ""},
      {"1:radio.b90", data, noDevice, ""},
      {"::radio.b90", data, noDevice, ""},
      // Drive D exists but cannot give its current directory.
      {"d:radio.b90", data, noDevice, ""},
      {"d:\\radio.b90", data, 0, "D:\\RADIO.B90"},
      // A single character is a name, not a drive.
      {"c", data, 0, "C:\\DATA\\C"},

      // The current directory: root, nested, used as the system gives it.
      {"", "", 0, "C:\\"},
      {"", data, 0, "C:\\DATA\\"},
      {"radio.b90", "data\\Sub dir.long", 0, "C:\\data\\Sub dir.long\\RADIO.B90"},
      {"sub\\radio.b90", "DATA", 0, "C:\\DATA\\SUB\\RADIO.B90"},
      {"radio.b90", std::nullopt, noDevice, ""},
      {"", std::nullopt, noDevice, ""},
      {"\\radio.b90", std::nullopt, 0, "C:\\RADIO.B90"},

      // Separators are copied as typed.
      {"/radio.b90", data, 0, "C:/RADIO.B90"},
      {"sub/radio.b90", data, 0, "C:\\DATA\\SUB/RADIO.B90"},
      {"c:/data\\radio.b90", "", 0, "C:/DATA\\RADIO.B90"},
      {"\\", data, 0, "C:\\"},
      {"/", data, 0, "C:/"},
      {"\\\\/", data, 0, "C:\\\\/"},
      {"sub\\", data, 0, "C:\\DATA\\SUB\\"},

      // Forbidden characters and control bytes; a blank, DEL and bytes from
      // 128 up are accepted and copied unchanged.
      {"radio:1.b90", data, badName, ""},
      {"a\"b.b90", data, badName, ""},
      {"a+b", data, badName, ""},
      {"a,b", data, badName, ""},
      {"a;b", data, badName, ""},
      {"a<b", data, badName, ""},
      {"a=b", data, badName, ""},
      {"a>b", data, badName, ""},
      {"a[b", data, badName, ""},
      {"a]b", data, badName, ""},
      {"a|b", data, badName, ""},
      {"sub|dir\\radio.b90", data, badName, ""},
      {std::string("a\x01"
                   "b"),
       data, badName, ""},
      {std::string("a\tb"), data, badName, ""},
      {std::string("a\x1f"), data, badName, ""},
      {"radio.b9|", data, badName, ""},
      {"radio.b90|", data, badName, ""},  // refused even where it would be dropped
      {"my radio.b90", "", 0, "C:\\MY RADIO.B90"},
      {"a\x7f"
       "b",
       "", 0,
       "C:\\A\x7f"
       "B"},
      {"\xe9t\xe9.b\x80", "", 0, "C:\\\xe9T\xe9.B\x80"},
      {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7", "", 0, "C:\\\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8.\xf7"},

      // "." and "..".
      {".", data, 0, "C:\\DATA\\"},
      {".", "", 0, "C:\\"},
      {"..", data, 0, "C:\\"},
      {"..", "", badName, ""},
      {"..\\radio.b90", "", badName, ""},
      {"\\..\\radio.b90", data, badName, ""},
      {"c:..", "", badName, ""},
      {"..\\radio.b90", data, 0, "C:\\RADIO.B90"},
      {"..", "data\\sub", 0, "C:\\data\\"},
      {"..\\..\\radio.b90", "data\\sub", 0, "C:\\RADIO.B90"},
      {"..\\..\\..\\radio.b90", "data\\sub", badName, ""},
      {"sub\\..\\radio.b90", data, 0, "C:\\DATA\\RADIO.B90"},
      {"sub/../radio.b90", data, 0, "C:\\DATA/RADIO.B90"},
      {"sub\\.\\radio.b90", data, 0, "C:\\DATA\\SUB\\RADIO.B90"},
      {".\\radio.b90", data, 0, "C:\\DATA\\RADIO.B90"},
      {"sub\\.", data, 0, "C:\\DATA\\SUB\\"},
      {"sub\\..", data, 0, "C:\\DATA\\"},

      // Dots that name nothing, and a second dot.
      {"...", data, badName, ""},
      {"....", data, badName, ""},
      {".x", data, badName, ""},
      {".b90", data, badName, ""},
      {"..x", data, badName, ""},
      {"sub\\...\\radio.b90", data, badName, ""},
      {"a.b.c", data, badName, ""},
      {"radio..b90", data, badName, ""},
      {"radio.b90.", data, badName, ""},
      // A trailing dot with an empty extension is dropped.
      {"radio.", data, 0, "C:\\DATA\\RADIO"},
      {"sub.\\radio.", data, 0, "C:\\DATA\\SUB\\RADIO"},

      // 8.3: a dot goes in before the ninth character; an extension keeps
      // three characters.
      {"radiofile", data, 0, "C:\\DATA\\RADIOFIL.E"},
      {"radiofil.b90", data, 0, "C:\\DATA\\RADIOFIL.B90"},
      {"radiofile1.b90", data, badName, ""},
      {"radio.b900", data, 0, "C:\\DATA\\RADIO.B90"},
      {"radio.b90xyz", data, 0, "C:\\DATA\\RADIO.B90"},
      {"abcdefghijklmnop", data, 0, "C:\\DATA\\ABCDEFGH.IJK"},
      {"directory\\radio.b90", data, 0, "C:\\DATA\\DIRECTOR.Y\\RADIO.B90"},
      {std::string(255, 'a'), "", 0, "C:\\AAAAAAAA.AAA"},
      {"a." + std::string(253, 'b'), "", 0, "C:\\A.BBB"},

      // Patterns are copied.
      {"*.b90", data, 0, "C:\\DATA\\*.B90"},
      {"r?dio.*", data, 0, "C:\\DATA\\R?DIO.*"},
      {"*", data, 0, "C:\\DATA\\*"},
      {"*.*", "", 0, "C:\\*.*"},
      {"d?ta\\*.b90", "", 0, "C:\\D?TA\\*.B90"},
      {"????????.????", "", 0, "C:\\????????.???"},

      // The limit of 129 characters, typed and with the current directory.
      {"\\" + repeat("abcdefgh\\", 13) + "abcde.fgh", data, 0,
       "C:\\" + repeat("ABCDEFGH\\", 13) + "ABCDE.FGH"},
      {"\\" + repeat("abcdefgh\\", 13) + "abcde.fghijk", data, 0,
       "C:\\" + repeat("ABCDEFGH\\", 13) + "ABCDE.FGH"},
      {"\\" + repeat("abcdefgh\\", 13) + "abcdef.ghi", data, badName, ""},
      {"\\" + repeat("abcdefgh\\", 14) + "a", data, badName, ""},
      {"radio.b90", std::string(116, 'D'), 0, "C:\\" + std::string(116, 'D') + "\\RADIO.B90"},
      {"radio.b90", std::string(117, 'D'), badName, ""},
      {"", std::string(125, 'D'), 0, "C:\\" + std::string(125, 'D') + "\\"},
      {"", std::string(126, 'D'), badName, ""},
      {repeat("a\\", 127) + "a", "", badName, ""},
      {std::string(255, '\\'), "", badName, ""},
  };
}

class BuildFullPath : public ::testing::Test {
 protected:
  support::FakeFileSystem disk;

  FullPathOutcome build(const PathCase& row) {
    disk.setDrive('C', true, row.currentDirectory);
    disk.setDrive('D', true, std::nullopt);
    return buildFullPath(row.name, disk);
  }
};

TEST_F(BuildFullPath, MapsTypedNamesToFullPathsOrErrors) {
  for (const PathCase& row : pathCases()) {
    SCOPED_TRACE("name \"" + row.name + "\", current directory " +
                 (row.currentDirectory ? "\"" + *row.currentDirectory + "\"" : "none"));
    const FullPathOutcome outcome = build(row);
    EXPECT_EQ(outcome.error, row.error);
    if (row.error == 0) {
      EXPECT_EQ(outcome.path.text, row.path);
      EXPECT_LE(outcome.path.text.size(), maxFullPathLength);
    }
  }
}

TEST_F(BuildFullPath, TheLimitCasesSitOnTheBoundary) {
  // Guards the table above: its accepted limit cases really are 129 long.
  EXPECT_EQ(build({"\\" + repeat("abcdefgh\\", 13) + "abcde.fgh", "", 0, ""}).path.text.size(),
            129u);
  EXPECT_EQ(build({"radio.b90", std::string(116, 'D'), 0, ""}).path.text.size(), 129u);
  EXPECT_EQ(build({"", std::string(125, 'D'), 0, ""}).path.text.size(), 129u);
}

TEST(BuildFullPathParts, KeepsTheCurrentDirectorysNamesWholeAndApart) {
  // The system's own names may hold "\", "*" and "?": they are never split
  // and never read as patterns, and ".." takes a whole one away.
  support::FakeFileSystem disk;
  disk.setCurrentDirectory('C', {"tmp", "a\\b*", "c?d"});
  const struct {
    std::string name;
    std::string text;
    std::vector<std::string> directories;
    std::size_t fromCurrentDirectory;
    std::string fileName;
  } rows[] = {
      {"radio.b90", "C:\\tmp\\a\\b*\\c?d\\RADIO.B90", {"tmp", "a\\b*", "c?d"}, 3, "RADIO.B90"},
      {"sub/*.b90", "C:\\tmp\\a\\b*\\c?d\\SUB/*.B90", {"tmp", "a\\b*", "c?d", "SUB"}, 3, "*.B90"},
      {"..\\radio.b90", "C:\\tmp\\a\\b*\\RADIO.B90", {"tmp", "a\\b*"}, 2, "RADIO.B90"},
      {"..\\..\\x\\.", "C:\\tmp\\X\\", {"tmp", "X"}, 1, ""},
      {"..\\..\\..", "C:\\", {}, 0, ""},
      {"", "C:\\tmp\\a\\b*\\c?d\\", {"tmp", "a\\b*", "c?d"}, 3, ""},
      {"\\tmp\\radio.b90", "C:\\TMP\\RADIO.B90", {"TMP"}, 0, "RADIO.B90"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("name \"" + row.name + "\"");
    const FullPathOutcome outcome = buildFullPath(row.name, disk);
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.path.text, row.text);
    EXPECT_EQ(outcome.path.drive, 'C');
    EXPECT_EQ(outcome.path.directories, row.directories);
    EXPECT_EQ(outcome.path.fromCurrentDirectory, row.fromCurrentDirectory);
    EXPECT_EQ(outcome.path.fileName, row.fileName);
  }
  EXPECT_EQ(buildFullPath("..\\..\\..\\..", disk).error, badName);
}

TEST(BuildFullPathParts, KeepsEachTypedComponentAsItWasSpelt) {
  // Shortened as the capitals are, but no letter raised; the current
  // directory's own names as they are.
  support::FakeFileSystem disk;
  disk.setCurrentDirectory('C', {"Work"});
  const struct {
    std::string name;
    std::vector<std::string> directories;
    std::string fileName;
  } rows[] = {
      {"Data\\radio.b90", {"Work", "Data"}, "radio.b90"},
      {"LongDirName\\Radio.B900", {"Work", "LongDirN.ame"}, "Radio.B90"},
      {"Radiofilex", {"Work"}, "Radiofil.ex"},
      {"Radio.", {"Work"}, "Radio"},
      {"sub\\..\\*.b?0", {"Work"}, "*.b?0"},
      {"\\tmp\\x", {"tmp"}, "x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("name \"" + row.name + "\"");
    const FullPathOutcome outcome = buildFullPath(row.name, disk);
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.path.typedDirectories, row.directories);
    EXPECT_EQ(outcome.path.typedFileName, row.fileName);
  }
}

}  // namespace
}  // namespace talliros
