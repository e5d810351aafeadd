#include "app/flow.h"

#include <array>
#include <string>
#include <string_view>

#include "conversion/conversion_pass.h"
#include "conversion/model_layout.h"
#include "names/file_exists.h"
#include "names/name_match.h"
#include "termination/ending.h"

namespace talliros {
namespace {

constexpr std::array<std::string_view, 6> bannerLines = {
    "     Kenwood 900mhz automatic binary file converter program by ZORVI",
    "     Designed to work with PELSTRAD for the DA931/HD  (KPG5D) ONLY.. ",
    "                              ",
    "                                                           01-06-2006",
    "",
    "",
};

constexpr std::string_view fileNamePrompt =
    "Enter the full file name saved by the KW radio prg [name.ext]";

// The last three characters of the name (all of it when shorter) in capitals.
std::string modelTag(std::string_view fileName) {
  return raiseToCapitals(fileName.substr(fileName.size() < 3 ? 0 : fileName.size() - 3));
}

// The layout of the model the tag names, or none.
const ModelLayout* modelOfTag(std::string_view tag) {
  const ModelLayout* model = nullptr;
  for (const ModelLayout* layout : modelLayouts) {
    if (tag == layout->tag) model = layout;
  }
  return model;
}

// "File <NAME> not found", as three items so that a long name pushes
// " not found" onto the next line.
void reportFileNotFound(Console& console, std::string_view fileName) {
  console.printText("File ");
  console.printText(raiseToCapitals(fileName));
  console.printLine(" not found");
}

}  // namespace

void runProgramFlow(Console& console, FileSystem& files, ByteFile& dataFile) {
  console.clearScreen();
  console.betweenSteps();
  for (std::string_view line : bannerLines) console.printLine(line);
  console.betweenSteps();
  const std::string fileName = console.promptForLine(fileNamePrompt);
  console.betweenSteps();
  const std::string tag = modelTag(fileName);
  console.betweenSteps();
  const ModelLayout* model = modelOfTag(tag);
  const NamedEntry found = fileExists(fileName, files);
  console.betweenSteps();
  // The dispatch's three slots: the TK-931 pass and the TK-931HD pass, for
  // the model the tag names, and the not-found report, which a missing file
  // gets whatever its name. A found file of no model gets nothing. A pass
  // converts the entry that the existence test found, so that the name is
  // resolved once.
  if (!found.isOrdinaryFile()) {
    reportFileNotFound(console, fileName);
  } else if (model != nullptr) {
    runConversionPass(*model, found, console, files, dataFile);
  }
  console.betweenSteps();
}

}  // namespace talliros
