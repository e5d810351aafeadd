#include "app/full_path.h"

#include <algorithm>
#include <vector>

#include "termination/run_time_error.h"

namespace talliros {
namespace {

constexpr std::string_view forbiddenInNames = "\"+,:;<=>[]|";
constexpr std::size_t maxNameLength = 8;
constexpr std::size_t maxExtensionLength = 3;
constexpr char defaultSeparator = '\\';

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isForbidden(unsigned char c) {
  return c < 0x20 || forbiddenInNames.find(static_cast<char>(c)) != std::string_view::npos;
}

char toCapital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A component of the path and the separator written before it.
struct Segment {
  char separator;
  std::string text;
};

struct Path {
  std::string drive;  // "C:"
  std::vector<Segment> segments;

  std::size_t length() const {
    std::size_t total = drive.size();
    for (const Segment& segment : segments) total += 1 + segment.text.size();
    return total;
  }

  std::string text() const {
    std::string result = drive;
    for (const Segment& segment : segments) {
      result += segment.separator;
      result += segment.text;
    }
    return result;
  }
};

// One typed component as it is copied.
struct Component {
  std::string text;
  int leadingDots = 0;  // a component of dots only: "." or ".."
  bool dotSeen = false;
  std::size_t nameLength = 0;
  std::size_t extensionLength = 0;
};

// Copies one character into the component; an error when a rule refuses it.
int copyCharacter(Component& component, char c) {
  if (isForbidden(static_cast<unsigned char>(c))) return errors::badFileName;
  if (component.leadingDots > 0 || (c == '.' && component.text.empty())) {
    // After a leading dot only one more dot may come: three dots, or dots
    // before anything else, name nothing.
    if (c != '.' || component.leadingDots == 2) return errors::badFileName;
    ++component.leadingDots;
    component.text += c;
    return 0;
  }
  if (c == '.') {
    if (component.dotSeen) return errors::badFileName;
    component.dotSeen = true;
    component.text += c;
    return 0;
  }
  if (!component.dotSeen && component.nameLength == maxNameLength) {
    // The ninth character without a dot becomes the extension's first.
    component.dotSeen = true;
    component.text += '.';
  }
  if (component.dotSeen) {
    if (component.extensionLength == maxExtensionLength) return 0;  // dropped without notice
    ++component.extensionLength;
  } else {
    ++component.nameLength;
  }
  component.text += toCapital(c);
  return 0;
}

// Adds a copied component to the path: "." goes, ".." takes the component
// before it along, and either leaves an empty file-name part when it ends
// the name.
int addComponent(Path& path, char separator, Component component, bool last) {
  if (component.leadingDots == 2) {
    if (path.segments.empty()) return errors::badFileName;  // ".." at the root
    path.segments.pop_back();
  }
  if (component.leadingDots > 0) {
    if (last) path.segments.push_back({separator, {}});
    return 0;
  }
  // "RADIO." is the name RADIO.
  if (component.dotSeen && component.extensionLength == 0 && component.text.back() == '.') {
    component.text.pop_back();
  }
  path.segments.push_back({separator, std::move(component.text)});
  return 0;
}

// Copies the typed rest of the name, component by component, refusing it
// as soon as the path grows too long.
int copyName(Path& path, std::string_view rest, char firstSeparator) {
  char separator = firstSeparator;
  Component component;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (path.length() + 1 + component.text.size() > maxFullPathLength) {
      return errors::badFileName;
    }
    const bool atEnd = i == rest.size();
    if (atEnd || isSeparator(rest[i])) {
      if (const int error = addComponent(path, separator, std::move(component), atEnd)) {
        return error;
      }
      if (atEnd) break;
      separator = rest[i];
      component = Component{};
    } else if (const int error = copyCharacter(component, rest[i])) {
      return error;
    }
  }
  return path.length() > maxFullPathLength ? errors::badFileName : 0;
}

std::vector<Segment> directorySegments(std::string_view directory) {
  std::vector<Segment> segments;
  std::size_t start = 0;
  while (start < directory.size()) {
    std::size_t end = directory.find('\\', start);
    if (end == std::string_view::npos) end = directory.size();
    segments.push_back({defaultSeparator, std::string(directory.substr(start, end - start))});
    start = end + 1;
  }
  return segments;
}

}  // namespace

FullPathOutcome buildFullPath(std::string_view name, FileSystem& drives) {
  Path path;
  char letter = 'C';  // the current drive
  if (name.size() >= 2 && name[1] == ':') {
    letter = toCapital(name[0]);
    name.remove_prefix(2);
  }
  const bool isLetter = letter >= 'A' && letter <= 'Z';
  if (!isLetter || !drives.driveExists(letter)) return {errors::deviceUnavailable, {}};
  path.drive = {letter, ':'};

  if (!name.empty() && isSeparator(name.front())) {
    const char root = name.front();
    name.remove_prefix(1);
    if (const int error = copyName(path, name, root)) return {error, {}};
    return {0, path.text()};
  }
  const auto directory = drives.currentDirectory(letter);
  if (!directory) return {errors::deviceUnavailable, {}};
  path.segments = directorySegments(*directory);
  if (const int error = copyName(path, name, defaultSeparator)) return {error, {}};
  return {0, path.text()};
}

std::string resolveFullPath(std::string_view name, FileSystem& drives, CallSite site) {
  FullPathOutcome outcome = buildFullPath(name, drives);
  if (outcome.error != 0) raiseRunTimeError(outcome.error, site);
  return std::move(outcome.path);
}

std::string_view fileNamePart(std::string_view fullPath) {
  const auto last = fullPath.find_last_of("\\/");
  if (last == std::string_view::npos) {
    return fullPath.substr(std::min<std::size_t>(2, fullPath.size()));
  }
  return fullPath.substr(last + 1);
}

}  // namespace talliros
