#include "names/full_path.h"

#include <vector>

#include "names/name_rules.h"
#include "termination/disk_failure.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

constexpr std::string_view forbiddenInNames = "\"+,:;<=>[]|";
constexpr char defaultSeparator = '\\';

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isForbidden(unsigned char c) {
  return c < 0x20 || forbiddenInNames.find(static_cast<char>(c)) != std::string_view::npos;
}

// A component of the path and the separator written before it.
struct Segment {
  char separator;
  std::string text;
  std::string typed;  // as the user spelt it, no letter raised
  bool fromCurrentDirectory = false;
  // What a current directory's component counts, in the system's characters.
  std::size_t givenLength = 0;

  std::size_t length() const { return fromCurrentDirectory ? givenLength : text.size(); }
};

struct Path {
  std::string drive;              // "C:"
  std::vector<Segment> segments;  // the last one is the file-name part

  std::size_t length() const {
    std::size_t total = drive.size();
    for (const Segment& segment : segments) total += 1 + segment.length();
    return total;
  }

  FullPath fullPath() const {
    FullPath result;
    result.text = drive;
    result.drive = drive.front();
    for (const Segment& segment : segments) {
      result.text += segment.separator;
      result.text += segment.text;
    }
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
      result.directories.push_back(segments[i].text);
      result.typedDirectories.push_back(segments[i].typed);
      // ".." removes from the end only, so the current directory's
      // components stay a prefix.
      if (segments[i].fromCurrentDirectory) ++result.fromCurrentDirectory;
    }
    if (!segments.empty()) {
      result.fileName = segments.back().text;
      result.typedFileName = segments.back().typed;
    }
    return result;
  }
};

// One typed component as it is copied.
struct CopiedComponent {
  std::string text;
  std::string typed;    // the same, no letter raised
  int leadingDots = 0;  // a component of dots only: "." or ".."
  bool dotSeen = false;
  std::size_t nameLength = 0;
  std::size_t extensionLength = 0;
};

// Copies one character into the component; an error when a rule refuses it.
int copyCharacter(CopiedComponent& component, char c) {
  if (isForbidden(static_cast<unsigned char>(c))) return errors::badFileName;
  if (component.leadingDots > 0 || (c == '.' && component.text.empty())) {
    // After a leading dot only one more dot may come: three dots, or dots
    // before anything else, name nothing.
    if (c != '.' || component.leadingDots == 2) return errors::badFileName;
    ++component.leadingDots;
    component.text += c;
    component.typed += c;
    return 0;
  }
  if (c == '.') {
    if (component.dotSeen) return errors::badFileName;
    component.dotSeen = true;
    component.text += c;
    component.typed += c;
    return 0;
  }
  if (!component.dotSeen && component.nameLength == maxNameLength) {
    // The ninth character without a dot becomes the extension's first.
    component.dotSeen = true;
    component.text += '.';
    component.typed += '.';
  }
  if (component.dotSeen) {
    if (component.extensionLength == maxExtensionLength) return 0;  // dropped without notice
    ++component.extensionLength;
  } else {
    ++component.nameLength;
  }
  component.text += toCapital(c);
  component.typed += c;
  return 0;
}

// Adds a copied component to the path: "." goes, ".." takes the component
// before it along, and either leaves an empty file-name part when it ends
// the name.
int addComponent(Path& path, char separator, CopiedComponent component, bool last) {
  if (component.leadingDots == 2) {
    if (path.segments.empty()) return errors::badFileName;  // ".." at the root
    path.segments.pop_back();
  }
  if (component.leadingDots > 0) {
    if (last) path.segments.push_back({separator, {}, {}});
    return 0;
  }
  // "RADIO." is the name RADIO.
  if (component.dotSeen && component.extensionLength == 0 && component.text.back() == '.') {
    component.text.pop_back();
    component.typed.pop_back();
  }
  path.segments.push_back({separator, std::move(component.text), std::move(component.typed)});
  return 0;
}

// Copies the typed rest of the name, component by component, refusing it
// as soon as the path grows too long.
int copyName(Path& path, std::string_view rest, char firstSeparator) {
  char separator = firstSeparator;
  CopiedComponent component;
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
      component = CopiedComponent{};
    } else if (const int error = copyCharacter(component, rest[i])) {
      return error;
    }
  }
  return path.length() > maxFullPathLength ? errors::badFileName : 0;
}

// The current directory's components as they are: the system's own names,
// in its own form, each counted as the system counts its characters.
std::vector<Segment> directorySegments(const std::vector<std::string>& components,
                                       FileSystem& drives) {
  std::vector<Segment> segments;
  segments.reserve(components.size());
  for (const std::string& component : components) {
    segments.push_back(
        {defaultSeparator, component, component, true, drives.lengthAsGiven(component)});
  }
  return segments;
}

}  // namespace

FullPathOutcome buildFullPath(std::string_view name, FileSystem& drives) {
  Path path;
  char letter = drives.currentDrive();
  if (name.size() >= 2 && name[1] == ':') {
    letter = toCapital(name[0]);
    name.remove_prefix(2);
  }
  if (letter < 'A' || letter > 'Z') return {errors::deviceUnavailable, {}};
  // A drive the system does not know is unavailable; one whose disk fails
  // ends the name with that failure.
  if (const FileFault drive = drives.askDrive(letter); drive != FileFault::none) {
    return {lookupFailureError(drive).value_or(errors::deviceUnavailable), {}};
  }
  path.drive = {letter, ':'};

  if (!name.empty() && isSeparator(name.front())) {
    const char root = name.front();
    name.remove_prefix(1);
    if (const int error = copyName(path, name, root)) return {error, {}};
    return {0, path.fullPath()};
  }
  const auto directory = drives.currentDirectory(letter);
  if (!directory) return {errors::deviceUnavailable, {}};
  path.segments = directorySegments(*directory, drives);
  if (const int error = copyName(path, name, defaultSeparator)) return {error, {}};
  return {0, path.fullPath()};
}

FullPath resolveFullPath(std::string_view name, FileSystem& drives, CallSite site) {
  FullPathOutcome outcome = buildFullPath(name, drives);
  if (outcome.error != 0) raiseRunTimeError(outcome.error, site);
  return std::move(outcome.path);
}

}  // namespace talliros
