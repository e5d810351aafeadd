#include "names/resolve.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "names/name_match.h"

namespace talliros {
namespace {

// An entry as the name rules see it, under the name that reaches it.
struct Candidate {
  std::string name;
  EntryKind kind;
};

EntryKind kindOf(const DirectoryEntry& entry) {
  switch (entry.type) {
    case FileType::directory: return EntryKind::directory;
    case FileType::regular: return entry.hidden ? EntryKind::other : EntryKind::ordinaryFile;
    case FileType::other: return EntryKind::other;
  }
  return EntryKind::other;
}

// Whether an entry reached by `realName` can stand for the component: the
// system's own comparison where it has one, else the program's rule.
bool standsForOn(FileSystem& files, const std::string& component, const std::string& realName) {
  if (!isPattern(component)) {
    if (const auto same = files.comparesAsSame(component, realName)) return *same;
  }
  return standsFor(component, realName);
}

// The candidate taken first: the one named as the component, otherwise the
// first in byte order. Every candidate already stands for the component.
std::optional<Candidate> first(const std::string& component, std::vector<Candidate> candidates) {
  if (candidates.empty()) return std::nullopt;
  const NameOrder order(component);
  return *std::min_element(
      candidates.begin(), candidates.end(),
      [&order](const Candidate& a, const Candidate& b) { return order(a.name, b.name); });
}

// What the lookups for one component found: the entry it stands for, or
// none; or the failure of the disk that ended them.
struct Found {
  std::optional<Candidate> entry;
  FileFault failure = FileFault::none;
};

// The entries of a listing that a component stands for, each asked about
// by name, so that an entry whose names cannot stand for it is never
// looked at. Nothing when the directory cannot be listed.
Lookup<std::vector<Candidate>> listedCandidates(FileSystem& files, const std::string& directory,
                                                const std::string& component) {
  Lookup<std::vector<EntryNames>> listing = files.entriesOf(directory);
  if (!listing.value) return {std::nullopt, listing.fault};
  std::vector<Candidate> candidates;
  for (const EntryNames& listed : *listing.value) {
    std::vector<std::string> standing = reachingNames(listed);
    std::erase_if(standing,
                  [&](const std::string& name) { return !standsForOn(files, component, name); });
    if (standing.empty()) continue;
    const Lookup<DirectoryEntry> entry =
        files.entryNamed(directory, listed.name.empty() ? listed.shortName : listed.name);
    if (isDiskFailure(entry.fault)) return {std::nullopt, entry.fault};
    if (!entry.value) continue;  // gone since it was listed
    for (std::string& name : standing)
      candidates.push_back({std::move(name), kindOf(*entry.value)});
  }
  return {std::move(candidates)};
}

// The entry of `directory` that a component stands for, among those that can
// serve as `wanted`, reached by its own name or by its short name. The
// component is asked about by itself first, so that an entry of exactly that
// name is found without listing the directory; only when it cannot serve are
// the directory's entries looked through, and only a directory that cannot
// be listed leaves the system's answer for the name standing (what the
// system finds by a name alone may be no entry of the directory, such as a
// device). With `orElseAny`, when nothing can serve, the entry of that name
// that is there all the same, of its own kind. A failure of the disk in any
// of these lookups ends them.
Found findEntry(FileSystem& files, const std::string& directory, const std::string& component,
                EntryKind wanted, bool orElseAny) {
  std::optional<Candidate> asked;
  if (!isPattern(component)) {
    const Lookup<DirectoryEntry> entry = files.entryNamed(directory, component);
    if (isDiskFailure(entry.fault)) return {std::nullopt, entry.fault};
    if (entry.value) {
      for (std::string& name : reachingNames(entry.value->names)) {
        if (!standsForOn(files, component, name)) continue;
        const bool exact = name == component;
        Candidate candidate{std::move(name), kindOf(*entry.value)};
        if (exact && candidate.kind == wanted) return {candidate};
        if (!asked || exact) asked = std::move(candidate);
      }
    }
  }
  Lookup<std::vector<Candidate>> listed = listedCandidates(files, directory, component);
  if (isDiskFailure(listed.fault)) return {std::nullopt, listed.fault};
  if (!listed.value) {
    if (asked && (asked->kind == wanted || orElseAny)) return {asked};
    return {};
  }
  std::vector<Candidate> serving;
  std::vector<Candidate> others;
  for (Candidate& candidate : *listed.value) {
    (candidate.kind == wanted ? serving : others).push_back(std::move(candidate));
  }
  if (auto chosen = first(component, std::move(serving))) return {chosen};
  if (!orElseAny) return {};
  return {first(component, std::move(others))};
}

ResolvedEntry failed(FileFault failure) { return {EntryKind::diskFailed, {}, failure}; }

}  // namespace

ResolvedEntry resolveEntry(const FullPath& path, FileSystem& files) {
  const auto root = files.rootDirectory(path.drive);
  if (!root) return {EntryKind::noDirectory, {}};
  std::string real = *root;
  for (std::size_t i = 0; i < path.directories.size(); ++i) {
    const std::string& component = path.directories[i];
    if (i < path.fromCurrentDirectory) {
      // The current directory's own names, as the system gave them.
      Lookup<std::string> inside = files.currentDirectoryInside(real, component);
      if (isDiskFailure(inside.fault)) return failed(inside.fault);
      if (!inside.value) return {EntryKind::noDirectory, {}};
      real = std::move(*inside.value);
      continue;
    }
    if (component.empty() || isPattern(component)) return {EntryKind::noDirectory, {}};
    const Found found = findEntry(files, real, component, EntryKind::directory, false);
    if (found.failure != FileFault::none) return failed(found.failure);
    if (!found.entry) return {EntryKind::noDirectory, {}};
    real = files.pathInside(real, found.entry->name);
  }
  if (path.fileName.empty()) return {EntryKind::directory, real};
  const Found found = findEntry(files, real, path.fileName, EntryKind::ordinaryFile, true);
  if (found.failure != FileFault::none) return failed(found.failure);
  // A missing file would be created under the name the rules made.
  if (!found.entry) return {EntryKind::missing, files.pathInside(real, path.fileName)};
  return {found.entry->kind, files.pathInside(real, found.entry->name)};
}

}  // namespace talliros
