// Fuzzes the file-name rules: arbitrary typed names against a drive whose
// current directory comes from the input too.
//
// Input: byte 0 sets the current directory's length (low 6 bits: how many
// directory bytes follow, high 2 bits: how often they repeat, so that long
// directories are reached); byte 1 holds flags (bit 0: the current directory
// cannot be had, bit 1: drive D exists as well as C); then the directory
// bytes, each mapped onto a byte a real directory name may hold or onto "/",
// which separates the directory's components; the rest is the typed name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/full_path.h"
#include "platform/file_system.h"
#include "termination/run_time_error.h"

namespace {

using namespace talliros;

constexpr std::string_view directoryBytes =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "._-~ !#$%&'()@^{}`*?\\\\///\x80\xE9\xFF";
constexpr std::string_view forbiddenPastDrive = "\"+,:;<=>[]|";

class FakeDrives : public FileSystem {
 public:
  FakeDrives(std::optional<std::vector<std::string>> directory, bool driveD)
      : directory_(std::move(directory)), driveD_(driveD) {}

  char currentDrive() override { return 'C'; }
  FileFault askDrive(char letter) override {
    return letter == 'C' || (driveD_ && letter == 'D') ? FileFault::none : FileFault::noDevice;
  }
  std::optional<std::vector<std::string>> currentDirectory(char letter) override {
    // Asked only about a drive that exists.
    if (askDrive(letter) != FileFault::none) std::abort();
    return directory_;
  }
  std::optional<std::string> rootDirectory(char) override { return std::nullopt; }
  std::string pathInside(const std::string&, std::string_view) override { return {}; }
  Lookup<DirectoryEntry> entryNamed(const std::string&, std::string_view) override {
    return {std::nullopt, FileFault::notFound};
  }
  Lookup<std::vector<EntryNames>> entriesOf(const std::string&) override {
    return {std::nullopt, FileFault::notFound};
  }
  OpenResult openFile(const std::string&, FileAccess) override {
    return {nullptr, FileFault::notFound};
  }

 private:
  std::optional<std::vector<std::string>> directory_;
  bool driveD_;
};

void check(bool condition) {
  if (!condition) std::abort();
}

bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// A component the copy rules made: empty, or 1 to 8 bytes, optionally a dot
// and 1 to 3 more, never "." or "..".
bool isShortComponent(std::string_view component) {
  if (component.empty()) return true;
  const std::size_t dot = component.find('.');
  const std::string_view name = component.substr(0, dot);
  if (name.empty() || name.size() > 8) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view extension = component.substr(dot + 1);
  return !extension.empty() && extension.size() <= 3 &&
         extension.find('.') == std::string_view::npos;
}

void checkAllShort(std::string_view rest) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = rest.find_first_of("\\/", start);
    check(isShortComponent(rest.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto lengthByte = static_cast<unsigned char>(input[0]);
  const auto flags = static_cast<unsigned char>(input[1]);
  input.remove_prefix(2);
  const std::size_t count = std::min<std::size_t>(lengthByte & 0x3F, input.size());
  const int repeats = 1 + (lengthByte >> 6);
  std::string directory;
  for (int r = 0; r < repeats; ++r) {
    for (std::size_t i = 0; i < count; ++i) {
      directory += directoryBytes[static_cast<unsigned char>(input[i]) % directoryBytes.size()];
    }
  }
  input.remove_prefix(count);
  const std::string_view name = input;
  std::vector<std::string> components;
  for (std::size_t start = 0; start < directory.size();) {
    std::size_t end = directory.find('/', start);
    if (end == std::string::npos) end = directory.size();
    if (end > start) components.push_back(directory.substr(start, end - start));
    start = end + 1;
  }

  const bool directoryKnown = (flags & 1) == 0;
  const bool driveD = (flags & 2) != 0;
  FakeDrives drives(directoryKnown ? std::optional(components) : std::nullopt, driveD);
  const FullPathOutcome outcome = buildFullPath(name, drives);

  char letter = 'C';
  std::string_view typed = name;
  if (name.size() >= 2 && name[1] == ':') {
    letter = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
    typed.remove_prefix(2);
  }
  const bool driveExists = letter == 'C' || (driveD && letter == 'D');
  const bool absolute = !typed.empty() && (typed[0] == '\\' || typed[0] == '/');

  if (!driveExists || (!absolute && !directoryKnown)) {
    check(outcome.error == errors::deviceUnavailable);
  } else {
    check(outcome.error == 0 || outcome.error == errors::badFileName);
  }
  if (outcome.error != 0) {
    check(outcome.path.text.empty() && outcome.path.directories.empty());
    return 0;
  }

  const FullPath& full = outcome.path;
  const std::string& path = full.text;
  check(path.size() >= 2 && path.size() <= maxFullPathLength);
  check(full.drive == letter);
  check(path[0] == letter && path[1] == ':');
  const std::string_view rest = std::string_view(path).substr(2);
  check(rest.empty() || rest[0] == '\\' || rest[0] == '/');
  for (char c : rest) {
    check(static_cast<unsigned char>(c) >= 0x20);
    check(forbiddenPastDrive.find(c) == std::string_view::npos);
  }
  // The current directory is used as it is, its components never split; a
  // ".." takes them from the end only. Every other component obeys the copy
  // rules.
  const bool onlyTypedComponents = absolute || components.empty();
  bool directoryHasLower = false;
  for (char c : directory) directoryHasLower = directoryHasLower || isLower(c);
  if (absolute || !directoryHasLower) {
    for (char c : rest) check(!isLower(c));
  }
  if (onlyTypedComponents) checkAllShort(rest.empty() ? rest : rest.substr(1));
  check(full.fromCurrentDirectory <= full.directories.size());
  check(full.fromCurrentDirectory <= (absolute ? 0 : components.size()));
  std::size_t length = 2;
  for (std::size_t i = 0; i < full.directories.size(); ++i) {
    const std::string& component = full.directories[i];
    if (i < full.fromCurrentDirectory) {
      check(component == components[i]);
    } else {
      check(isShortComponent(component));
      for (char c : component) check(!isLower(c));
    }
    length += 1 + component.size();
  }
  check(isShortComponent(full.fileName));
  check(full.fileName.find_first_of("\\/") == std::string::npos);
  for (char c : full.fileName) check(!isLower(c));
  check(length + 1 + full.fileName.size() == path.size());
  return 0;
}
