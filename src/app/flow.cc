#include "app/flow.h"

#include <array>

#include "console/console.h"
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

constexpr int fileNotFoundSelector = 3;

using SlotRoutine = void (*)(std::string_view fileName, const NamedEntry& file, FileSystem& files);

// The dispatch, by selector 1 to 3. A pass converts the entry that the
// existence test found, so that the name is resolved once.
constexpr std::array<SlotRoutine, 3> dispatchTable = {
    [](std::string_view, const NamedEntry& file, FileSystem& files) {
      runConversionPass(tk931Layout, file, files);
    },
    [](std::string_view, const NamedEntry& file, FileSystem& files) {
      runConversionPass(tk931hdLayout, file, files);
    },
    [](std::string_view fileName, const NamedEntry&, FileSystem&) { reportFileNotFound(fileName); },
};

}  // namespace

std::string modelTag(std::string_view fileName) {
  return raiseToCapitals(fileName.substr(fileName.size() < 3 ? 0 : fileName.size() - 3));
}

void reportFileNotFound(std::string_view fileName) {
  printText("File ");
  printText(raiseToCapitals(fileName));
  printLine(" not found");
}

void runProgramFlow(FileSystem& files) {
  clearScreen();
  checkBreak();
  for (std::string_view line : bannerLines) printLine(line);
  checkBreak();
  const std::string fileName = promptForLine(fileNamePrompt);
  checkBreak();
  const std::string tag = modelTag(fileName);
  checkBreak();
  int modelSelector = 0;
  for (const ModelLayout* layout : modelLayouts) {
    if (tag == layout->tag) modelSelector = layout->selector;
  }
  const NamedEntry found = findFile(fileName, files);
  if (!found.isOrdinaryFile()) modelSelector = fileNotFoundSelector;
  checkBreak();
  if (modelSelector != 0)
    dispatchTable[static_cast<std::size_t>(modelSelector - 1)](fileName, found, files);
  checkBreak();
  endProgram();
}

}  // namespace talliros
