#include "names/resolve.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "names/name_match.h"

namespace talliros {
namespace {

// An entry as the name rules see it, under the name that reaches it.
struct Candidate {
  std::string name;
  EntryKind kind;
  std::optional<FileIdentity> identity;
};

// The entries of one directory that a component stands for: those that can
// serve as the kind wanted and the others, each in the order they are taken;
// or the failure of the disk that ended the lookups.
struct Candidates {
  std::vector<Candidate> serving;
  std::vector<Candidate> others;
  FileFault failure = FileFault::none;
  // Asked for by the typed spelling alone, which found an entry of the kind
  // wanted: the capitals were not asked for.
  bool typedOnly = false;
};

// One component of the path: the name rules' capitals, and the spelling
// the user typed it in.
struct Component {
  const std::string& capitals;
  const std::string& typed;
};

EntryKind kindOf(const DirectoryEntry& entry) {
  switch (entry.type) {
    case FileType::directory: return EntryKind::directory;
    case FileType::regular: return entry.hidden ? EntryKind::other : EntryKind::ordinaryFile;
    case FileType::other: return EntryKind::other;
  }
  return EntryKind::other;
}

ResolvedEntry failed(FileFault failure) { return {EntryKind::diskFailed, {}, failure}; }
ResolvedEntry noDirectory() { return {EntryKind::noDirectory, {}}; }

// The typed spelling of a component; a path made without one was typed as
// it stands.
const std::string& typedOr(const std::vector<std::string>& typed, std::size_t index,
                           const std::string& capitals) {
  return index < typed.size() ? typed[index] : capitals;
}

// The walk from a directory down the rest of a full path. Each component
// is matched among the entries that can serve it, taken in the order of
// NameOrder; for a directory each of them in turn, until one leads to an
// ordinary file.
class Walk {
 public:
  Walk(const FullPath& path, FileSystem& files) : path_(path), files_(files) {}

  // The entry the rest of the path names from `directory`, the directory
  // the component at `index` lies in.
  ResolvedEntry from(const std::string& directory, std::size_t index) {
    if (index == path_.directories.size()) return fileIn(directory);
    const std::string& capitals = path_.directories[index];
    if (capitals.empty() || isPattern(capitals)) return noDirectory();
    const Component component{capitals, typedOr(path_.typedDirectories, index, capitals)};
    const NameOrder order(component.typed, component.capitals);

    std::optional<ResolvedEntry> first;  // the first candidate's answer
    std::set<std::string> triedNames;
    // The rest of the path through one candidate: the answer when it
    // settles the walk (an ordinary file found, or the disk failing).
    const auto through = [&](const Candidate& candidate) -> std::optional<ResolvedEntry> {
      if (!triedNames.insert(candidate.name).second) return std::nullopt;
      // A real directory reached again here (links such as d -> . beside
      // D -> .) leads where it led before: once, so that the work stays
      // in proportion to the entries read.
      if (candidate.identity && !tried_.insert({index, *candidate.identity}).second) {
        return std::nullopt;
      }
      ResolvedEntry answer = from(files_.pathInside(directory, candidate.name), index + 1);
      if (answer.kind == EntryKind::ordinaryFile || answer.kind == EntryKind::diskFailed) {
        return answer;
      }
      if (!first) first = std::move(answer);
      return std::nullopt;
    };

    Candidates asked = askedByName(directory, component, EntryKind::directory, true);
    if (asked.failure != FileFault::none) return failed(asked.failure);
    for (const Candidate& candidate : asked.serving) {
      if (!order.isSpeltAsAsked(candidate.name)) break;
      if (auto settled = through(candidate)) return *settled;
    }
    std::optional<Candidates> listed = listedCandidates(directory, component, EntryKind::directory);
    if (listed && listed->failure != FileFault::none) return failed(listed->failure);
    if (!listed && asked.typedOnly) {
      // No listing to go on with: the capitals are candidates too.
      asked = askedByName(directory, component, EntryKind::directory);
      if (asked.failure != FileFault::none) return failed(asked.failure);
    }
    for (const Candidate& candidate : listed ? listed->serving : asked.serving) {
      if (auto settled = through(candidate)) return *settled;
    }
    return first ? *first : noDirectory();
  }

 private:
  // The file name in its directory: the first ordinary file that stands
  // for it; when none does, the first entry of that name all the same, of
  // its own kind; else where a file of the name the rules made would lie.
  // An empty file name is the directory itself.
  ResolvedEntry fileIn(const std::string& directory) {
    const std::string& capitals = path_.fileName;
    if (capitals.empty()) return {EntryKind::directory, directory};
    const Component component{capitals,
                              path_.typedFileName.empty() ? capitals : path_.typedFileName};
    Candidates asked = askedByName(directory, component, EntryKind::ordinaryFile, true);
    if (asked.failure != FileFault::none) return failed(asked.failure);
    const NameOrder order(component.typed, component.capitals);
    if (!asked.serving.empty() && order.isSpeltAsAsked(asked.serving.front().name)) {
      return found(directory, asked.serving.front());
    }
    std::optional<Candidates> listed =
        listedCandidates(directory, component, EntryKind::ordinaryFile);
    if (listed && listed->failure != FileFault::none) return failed(listed->failure);
    const Candidates& pool = listed ? *listed : asked;
    if (!pool.serving.empty()) return found(directory, pool.serving.front());
    if (!pool.others.empty()) return found(directory, pool.others.front());
    return {EntryKind::missing, files_.pathInside(directory, capitals)};
  }

  ResolvedEntry found(const std::string& directory, const Candidate& candidate) {
    return {candidate.kind, files_.pathInside(directory, candidate.name)};
  }

  // Whether an entry reached by `realName` can stand for the component:
  // the system's own comparison where it has one, else the program's rule.
  bool standsForIt(const Component& component, const std::string& realName) {
    if (!isPattern(component.capitals)) {
      if (const auto same = files_.comparesAsSame(component.capitals, realName)) return *same;
    }
    return standsFor(component.capitals, realName);
  }

  // The names that reach an entry and stand for the component.
  std::vector<std::string> standingNames(const Component& component, const EntryNames& names) {
    std::vector<std::string> standing = reachingNames(names);
    std::erase_if(standing, [&](const std::string& name) { return !standsForIt(component, name); });
    return standing;
  }

  // Adds an entry under each of the names that stand for the component.
  static void add(Candidates& candidates, std::vector<std::string> names,
                  const DirectoryEntry& entry, EntryKind wanted) {
    const EntryKind kind = kindOf(entry);
    for (std::string& name : names) {
      (kind == wanted ? candidates.serving : candidates.others)
          .push_back({std::move(name), kind, entry.identity});
    }
  }

  static void sortBy(const Component& component, Candidates& candidates) {
    const NameOrder order(component.typed, component.capitals);
    const auto byName = [&order](const Candidate& a, const Candidate& b) {
      return order(a.name, b.name);
    };
    std::stable_sort(candidates.serving.begin(), candidates.serving.end(), byName);
    std::stable_sort(candidates.others.begin(), candidates.others.end(), byName);
  }

  // The entries that the system finds by the typed spelling and by the
  // capitals, asked for by those names alone: an entry of exactly that
  // name is found without listing the directory, which may be searchable
  // but not readable. A pattern names no entry. With `orTypedAlone`, an
  // entry of the kind wanted spelt as typed, which comes first whatever
  // else there is, ends the asking (the answer says so).
  Candidates askedByName(const std::string& directory, const Component& component, EntryKind wanted,
                         bool orTypedAlone = false) {
    Candidates candidates;
    if (isPattern(component.capitals)) return candidates;
    // The capitals are asked for too unless they were typed.
    const std::size_t spellings = component.typed == component.capitals ? 1 : 2;
    for (std::size_t i = 0; i < spellings; ++i) {
      const std::string& spelling = i == 0 ? component.typed : component.capitals;
      const Lookup<DirectoryEntry> entry = files_.entryNamed(directory, spelling);
      if (isDiskFailure(entry.fault)) return {{}, {}, entry.fault};
      if (!entry.value) continue;
      add(candidates, standingNames(component, entry.value->names), *entry.value, wanted);
      if (orTypedAlone && i == 0 && i + 1 < spellings && speltAsTyped(component, candidates)) {
        candidates.typedOnly = true;
        break;
      }
    }
    sortBy(component, candidates);
    return candidates;
  }

  static bool speltAsTyped(const Component& component, const Candidates& candidates) {
    return std::any_of(candidates.serving.begin(), candidates.serving.end(),
                       [&](const Candidate& c) { return c.name == component.typed; });
  }

  // The entries of the directory's listing that the component stands for,
  // each asked about by name: an entry whose names cannot stand for it is
  // never looked at, so that its failing ends nothing. Nothing when the
  // directory cannot be listed.
  std::optional<Candidates> listedCandidates(const std::string& directory,
                                             const Component& component, EntryKind wanted) {
    const Lookup<std::vector<EntryNames>> listing = files_.entriesOf(directory);
    if (isDiskFailure(listing.fault)) return Candidates{{}, {}, listing.fault};
    if (!listing.value) return std::nullopt;
    Candidates candidates;
    for (const EntryNames& listed : *listing.value) {
      std::vector<std::string> standing = standingNames(component, listed);
      if (standing.empty()) continue;
      const Lookup<DirectoryEntry> entry =
          files_.entryNamed(directory, listed.name.empty() ? listed.shortName : listed.name);
      if (isDiskFailure(entry.fault)) return Candidates{{}, {}, entry.fault};
      if (!entry.value) continue;  // gone since it was listed
      add(candidates, std::move(standing), *entry.value, wanted);
    }
    sortBy(component, candidates);
    return candidates;
  }

  const FullPath& path_;
  FileSystem& files_;
  // The real directories each component has been tried through.
  std::set<std::pair<std::size_t, FileIdentity>> tried_;
};

}  // namespace

ResolvedEntry resolveEntry(const FullPath& path, FileSystem& files) {
  const auto root = files.rootDirectory(path.drive);
  if (!root) return noDirectory();
  std::string real = *root;
  // The current directory's own names, as the system gave them.
  for (std::size_t i = 0; i < path.fromCurrentDirectory; ++i) {
    Lookup<std::string> inside = files.currentDirectoryInside(real, path.directories[i]);
    if (isDiskFailure(inside.fault)) return failed(inside.fault);
    if (!inside.value) return noDirectory();
    real = std::move(*inside.value);
  }
  return Walk(path, files).from(real, path.fromCurrentDirectory);
}

}  // namespace talliros
