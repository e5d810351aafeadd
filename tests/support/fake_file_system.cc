/*
 * Answers the program's file system calls from a map in memory, so that tests need no real disk.
 * Set-up calls turn a path into a key with key() and store an entry under exactly that key. The
 * program's calls go through realKey(), which accepts short names and passes links on the way;
 * listing and opening then also follow a link at the end. Open files share the entry and the store
 * with the fake, so written bytes show up at once in contents() and the count of open handles
 * stays right. The fixture at the end offers the same disk under one fixed directory.
 */
#include "support/fake_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace talliros::support {
namespace {

using Entry = FakeFileSystem::Entry;
using Store = FakeFileSystem::Store;

// A key with no backslash is its own parent, since substr() then takes the whole string: "C:\a\b"
// gives "C:\a", then "C:", then "C:" again. Loops that climb must therefore stop by length.
std::string parentOf(const std::string& key) { return key.substr(0, key.find_last_of('\\')); }

// Empty parts are dropped, so "" gives no names at all, which as a current directory means the
// root, and doubled or trailing backslashes do no harm.
std::vector<std::string> splitAtBackslash(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A file open on an entry; it keeps the entry alive, so that it may outlive
// the fake without harm.
class FakeOpenFile final : public OpenFile {
 public:
  FakeOpenFile(std::shared_ptr<Entry> entry, FileAccess access, std::shared_ptr<Store> store)
      : entry_(std::move(entry)), access_(access), store_(std::move(store)) {
    // The count lives in the shared store, not in the fake, so that closing a file after the fake
    // is gone still has a counter to lower.
    ++store_->openCount;
  }
  ~FakeOpenFile() override { closeHandle(); }
  FakeOpenFile(const FakeOpenFile&) = delete;
  FakeOpenFile& operator=(const FakeOpenFile&) = delete;

  TransferResult readAt(std::int64_t offset, std::span<std::uint8_t> bytes) override {
    // A closed file has no entry left and answers as one opened without the right to read.
    if (!entry_ || access_ == FileAccess::writeOnly) return {0, FileFault::accessDenied};
    if (offset < 0) return {0, FileFault::other};
    const std::string& held = entry_->bytes;
    const auto start = static_cast<std::size_t>(offset);
    // Reading at or past the end is no fault: it gives 0 bytes. With 10 bytes held, a read of 4 at
    // offset 8 gives 2.
    if (start >= held.size()) return {0, FileFault::none};
    const std::size_t count = std::min(bytes.size(), held.size() - start);
    std::copy_n(held.begin() + static_cast<std::ptrdiff_t>(start), count, bytes.begin());
    return {static_cast<int>(count), FileFault::none};
  }

  TransferResult writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
    if (!entry_ || access_ == FileAccess::readOnly) return {0, FileFault::accessDenied};
    if (offset < 0) return {0, FileFault::other};
    std::string& held = entry_->bytes;
    const auto start = static_cast<std::size_t>(offset);
    // Writing past the end fills the gap with zeros: 2 bytes written at offset 5 of a 3-byte file
    // make it 7 long, with bytes 3 and 4 zero. A write that ends inside the file leaves its length
    // alone.
    if (held.size() < start + bytes.size()) held.resize(start + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), held.begin() + static_cast<std::ptrdiff_t>(start));
    return {static_cast<int>(bytes.size()), FileFault::none};
  }

  FileFault cutTo(std::int64_t length) override {
    if (!entry_ || access_ == FileAccess::readOnly) return FileFault::accessDenied;
    if (length < 0) return FileFault::other;
    // Lengthens as well as cuts: a length beyond the present end adds zeros.
    entry_->bytes.resize(static_cast<std::size_t>(length), '\0');
    return FileFault::none;
  }

  // Nothing is cached here: what was written is on the disk already.
  FileFault flushToMedium() override { return entry_ ? FileFault::none : FileFault::accessDenied; }

  FileFault close() override {
    closeHandle();
    return FileFault::none;
  }

 private:
  // The empty entry_ marks the handle as closed, so an explicit close() followed by the destructor
  // lowers the count once.
  void closeHandle() {
    if (entry_) --store_->openCount;
    entry_.reset();
  }

  std::shared_ptr<Entry> entry_;  // null once closed
  FileAccess access_;
  std::shared_ptr<Store> store_;
};

}  // namespace

FakeFileSystem::FakeFileSystem() { setDrive('C', true, ""); }

// Case is kept, so names that differ in case make separate entries. The drive's two characters
// survive the trimming, which makes "C:" the key of a root.
std::string FakeFileSystem::key(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  // "C:\" and "C:" are the same root.
  while (result.size() > 2 && result.back() == '\\') result.pop_back();
  return result;
}

// A drive has three states in drives_: no element when it does not exist, an empty optional when
// its current directory cannot be told, and a list of names otherwise. Entries stored under a
// drive stay when it is taken away.
void FakeFileSystem::setDrive(char letter, bool exists,
                              std::optional<std::string> currentDirectory) {
  if (!exists) {
    drives_.erase(letter);
  } else if (currentDirectory) {
    setCurrentDirectory(letter, splitAtBackslash(*currentDirectory));
  } else {
    drives_[letter] = std::nullopt;
  }
}

// The names are not split, so one may hold a backslash here. A drive that did not exist comes into
// being.
void FakeFileSystem::setCurrentDirectory(char letter, std::vector<std::string> components) {
  drives_[letter] = std::move(components);
}

// Works upward from the entry: "C:\a\b\c" makes sure of "C:\a\b", then "C:\a", and stops at "C:",
// whose existence is a matter of drives_. Adding an entry does not make its drive exist.
void FakeFileSystem::add(std::string_view path, Entry entry) {
  const std::string entryKey = key(path);
  for (std::string directory = parentOf(entryKey); directory.size() > 2;
       directory = parentOf(directory)) {
    auto& parent = store_->entries[directory];
    // The lookup above leaves a null pointer for a missing directory, filled in here. A file or
    // link in the way is replaced by a new directory, so a path cannot be added through a link.
    if (!parent || parent->type != FileType::directory) {
      parent = std::make_shared<Entry>();
      parent->type = FileType::directory;
    }
  }
  // A fresh entry takes the place of an old one instead of overwriting it, so files already open
  // keep the old bytes.
  store_->entries[entryKey] = std::make_shared<Entry>(std::move(entry));
}

void FakeFileSystem::addFile(std::string_view path, std::string bytes, FileMarks marks) {
  Entry entry;
  entry.bytes = std::move(bytes);
  entry.marks = marks;
  add(path, std::move(entry));
}

void FakeFileSystem::addDirectory(std::string_view path) {
  Entry entry;
  entry.type = FileType::directory;
  add(path, std::move(entry));
}

void FakeFileSystem::addOther(std::string_view path) {
  Entry entry;
  entry.type = FileType::other;
  add(path, std::move(entry));
}

// The target is kept as a key and looked up at each use, so it may be added, replaced or removed
// later. Type `other` is what shows while it leads nowhere.
void FakeFileSystem::addLink(std::string_view path, std::string_view target) {
  Entry entry;
  entry.type = FileType::other;
  entry.linkTo = key(target);
  add(path, std::move(entry));
}

// The path must be the exact real one of an existing entry: at() throws otherwise, and links are
// not followed.
void FakeFileSystem::setShortName(std::string_view path, std::string shortName) {
  store_->entries.at(key(path))->shortName = std::move(shortName);
}

// A drive's root has an entry of its own only after addDirectory() was called for it; before that,
// at() throws for the root.
void FakeFileSystem::setListable(std::string_view directory, bool listable) {
  store_->entries.at(key(directory))->listable = listable;
}

void FakeFileSystem::remove(std::string_view path) {
  const std::string entryKey = key(path);
  auto& entries = store_->entries;
  for (auto it = entries.begin(); it != entries.end();) {
    // The added backslash keeps neighbours out: removing "C:\ab" takes "C:\ab\x" but leaves
    // "C:\abc".
    const bool inside = it->first == entryKey || it->first.rfind(entryKey + "\\", 0) == 0;
    it = inside ? entries.erase(it) : std::next(it);
  }
}

// Finds by exact key, with no short names or links. The pointer is good until the entry is removed
// or replaced.
const Entry* FakeFileSystem::find(const std::string& entryKey) const {
  const auto found = store_->entries.find(entryKey);
  return found == store_->entries.end() ? nullptr : found->second.get();
}

std::optional<std::string> FakeFileSystem::contents(std::string_view path) const {
  const Entry* entry = find(key(path));
  if (entry == nullptr || entry->type != FileType::regular) return std::nullopt;
  return entry->bytes;
}

// The key a link leads to, through links to links; the key itself for an
// entry that is no link, or a link that goes round in a loop.
std::string FakeFileSystem::followed(const std::string& entryKey) const {
  std::string current = entryKey;
  // The limit ends loops, and it also bounds honest chains: 15 links in a row are resolved, while
  // 16 count as a loop. A link's target is taken as a literal key, so links or short names inside
  // that target are not resolved.
  for (int hops = 0; hops < 16; ++hops) {
    const Entry* entry = find(current);
    if (entry == nullptr || entry->linkTo.empty()) return current;
    current = entry->linkTo;
  }
  return entryKey;
}

bool FakeFileSystem::isDirectory(const std::string& entryKey) const {
  // A two-character key is a drive's root, which exists through drives_ and need not have an
  // entry.
  if (entryKey.size() == 2) return drives_.count(entryKey[0]) > 0;
  const Entry* entry = find(entryKey);
  return entry != nullptr && entry->type == FileType::directory;
}

std::vector<std::string> FakeFileSystem::childNames(const std::string& directoryKey) const {
  std::vector<std::string> result;
  const std::string prefix = directoryKey + "\\";
  // Keys that share the prefix stand together in the sorted map, so the walk starts at the first
  // and stops at the first that differs. Deeper entries are met too and skipped by their further
  // backslash: under "C:\a", "C:\a\b\c" adds nothing beyond "b".
  for (auto it = store_->entries.lower_bound(prefix); it != store_->entries.end(); ++it) {
    if (it->first.rfind(prefix, 0) != 0) break;
    const std::string name = it->first.substr(prefix.size());
    if (name.find('\\') == std::string::npos) result.push_back(name);
  }
  return result;
}

std::vector<std::string> FakeFileSystem::names(std::string_view directory) const {
  return childNames(key(directory));
}

// The key must be the entry's real one, since entryNamed() resolves short names before it looks
// for a fault. For a link it is the link's own key.
void FakeFileSystem::failLookupOf(std::string_view path, FileFault fault) {
  lookupFaults_[key(path)] = fault;
}

// The key must be the directory's own, not that of a link to it, because entriesOf() follows links
// first.
void FakeFileSystem::failListingOf(std::string_view directory, FileFault fault) {
  listingFaults_[key(directory)] = fault;
}

FileFault FakeFileSystem::faultOf(const std::map<std::string, FileFault>& faults,
                                  const std::string& entryKey) {
  const auto found = faults.find(entryKey);
  return found == faults.end() ? FileFault::none : found->second;
}

FileFault FakeFileSystem::askDrive(char letter) {
  // A set fault comes before the question whether the drive exists, so it is reported for a
  // missing drive too.
  if (const auto fault = driveFaults_.find(letter);
      fault != driveFaults_.end() && fault->second != FileFault::none) {
    return fault->second;
  }
  return drives_.count(letter) > 0 ? FileFault::none : FileFault::noDevice;
}

// Nothing is returned both for a missing drive and for one whose directory cannot be told;
// askDrive() tells the two apart.
std::optional<std::vector<std::string>> FakeFileSystem::currentDirectory(char letter) {
  const auto found = drives_.find(letter);
  if (found == drives_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> FakeFileSystem::rootDirectory(char letter) {
  if (drives_.count(letter) == 0) return std::nullopt;
  // The braces matter: they make a string of two characters, while parentheses would take the
  // letter as a count of colons.
  return std::string{letter, ':'};
}

std::string FakeFileSystem::pathInside(const std::string& directory, std::string_view name) {
  return directory + "\\" + std::string(name);
}

// The entry under its own name, what a link leads to taken for it: a link
// that leads nowhere is another kind of entry. A directory tells which one
// it is by where it is kept.
std::optional<DirectoryEntry> FakeFileSystem::entryAt(const std::string& entryKey) const {
  const Entry* own = find(entryKey);
  if (own == nullptr) return std::nullopt;
  const std::string targetKey = followed(entryKey);
  DirectoryEntry found;
  // Names and the hidden mark come from the entry itself, even for a link; type and identity come
  // from what it leads to.
  found.names.name = entryKey.substr(entryKey.find_last_of('\\') + 1);
  found.names.shortName = own->shortName;
  found.hidden = own->marks.hidden;
  if (isDirectory(targetKey)) {
    found.type = FileType::directory;
    const Entry* target = find(targetKey);
    // The target's address serves as identity, so a directory and a link to it compare equal. A
    // root without an entry gives 0 there, and the drive letter keeps two such roots apart.
    found.identity =
        FileIdentity{static_cast<std::uint64_t>(static_cast<unsigned char>(targetKey.front())),
                     static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(target))};
    return found;
  }
  const Entry* target = find(targetKey);
  // A target that is still a link means followed() gave up on a loop.
  found.type = target == nullptr || !target->linkTo.empty() ? FileType::other : target->type;
  return found;
}

// The key of a path whose names may be short ones, as the system finds an
// entry by either of its names, the links on the way followed.
std::string FakeFileSystem::realKey(const std::string& path) const {
  const std::vector<std::string> names = splitAtBackslash(path);
  if (names.empty()) return path;
  std::string result = names.front();
  for (std::size_t i = 1; i < names.size(); ++i) {
    std::string next = result + "\\" + names[i];
    // A real name wins over a short one. When neither fits, `next` keeps the unknown name, and the
    // caller's lookup then finds nothing.
    if (find(next) == nullptr) {
      for (const std::string& child : childNames(result)) {
        const Entry* entry = find(result + "\\" + child);
        if (entry != nullptr && entry->shortName == names[i]) next = result + "\\" + child;
      }
    }
    // The last name is left unfollowed so that entryAt() can still report a link under its own
    // name. If "C:\l" leads to "C:\data", then "C:\l\x" becomes "C:\data\x", while "C:\l" alone
    // stays as it is.
    result = i + 1 < names.size() ? followed(next) : std::move(next);
  }
  return result;
}

Lookup<DirectoryEntry> FakeFileSystem::entryNamed(const std::string& directory,
                                                  std::string_view name) {
  // A backslash in the name would otherwise reach an entry deeper down instead of one in this
  // directory.
  if (name.empty() || name.find('\\') != std::string_view::npos) {
    return {std::nullopt, FileFault::notFound};
  }
  const std::string entryKey = realKey(pathInside(directory, name));
  if (const FileFault fault = faultOf(lookupFaults_, entryKey); fault != FileFault::none) {
    return {std::nullopt, fault};
  }
  std::optional<DirectoryEntry> entry = entryAt(entryKey);
  if (!entry) return {std::nullopt, FileFault::notFound};
  return {std::move(entry)};
}

Lookup<std::vector<EntryNames>> FakeFileSystem::entriesOf(const std::string& path) {
  const std::string directory = followed(realKey(path));
  if (const FileFault fault = faultOf(listingFaults_, directory); fault != FileFault::none) {
    return {std::nullopt, fault};
  }
  if (!isDirectory(directory)) return {std::nullopt, FileFault::notFound};
  // A root may pass isDirectory() without having an entry, hence the null test.
  if (const Entry* own = find(directory); own != nullptr && !own->listable) {
    return {std::nullopt, FileFault::accessDenied};
  }
  std::vector<EntryNames> entries;
  for (const std::string& name : childNames(directory)) {
    entries.push_back({name, find(pathInside(directory, name))->shortName});
  }
  return {std::move(entries)};
}

// Faults set for lookups or listings are not consulted here. The same file may be opened several
// times at once, and each handle works on the same bytes.
OpenResult FakeFileSystem::openFile(const std::string& path, FileAccess access) {
  const std::string key = followed(realKey(path));
  const auto found = store_->entries.find(key);
  if (found == store_->entries.end()) {
    // A missing file in an existing directory is told apart from a missing directory.
    return {nullptr, isDirectory(parentOf(key)) ? FileFault::notFound : FileFault::pathNotFound};
  }
  const std::shared_ptr<Entry>& file = found->second;
  // Marks are kept as attributes here: a hidden file opens as no file.
  if (file->type != FileType::regular || file->marks.hidden) return {nullptr, FileFault::other};
  if (access != FileAccess::readOnly && file->marks.readOnly) {
    return {nullptr, FileFault::accessDenied};
  }
  // The length as it is at opening; later writes do not change the value handed out.
  const auto length = static_cast<std::int64_t>(file->bytes.size());
  return {std::make_unique<FakeOpenFile>(file, access, store_), FileFault::none, length};
}

namespace {

class FakeFixture final : public FileSystemFixture {
 public:
  FileSystem& fileSystem() override { return disk_; }
  bool keepsCaseVariants() const override { return true; }
  void makeDirectory(const std::string& path) override { disk_.addDirectory(top + path); }
  void makeFile(const std::string& path, const std::string& bytes, FileMarks marks) override {
    disk_.addFile(top + path, bytes, marks);
  }
  std::optional<std::string> readFile(const std::string& path) override {
    return disk_.contents(top + path);
  }
  void remove(const std::string& path) override { disk_.remove(top + path); }
  FullPath directory() override {
    FullPath path;
    path.text = "C:\\Fixture dir.long\\";
    path.directories = {"Fixture dir.long"};
    path.fromCurrentDirectory = 1;
    return path;
  }

 private:
  // Ends in a backslash because relative paths are appended directly. directory() spells out the
  // same place, so the two must change together.
  static inline const std::string top = "C:\\Fixture dir.long\\";
  FakeFileSystem disk_;
};

}  // namespace

std::unique_ptr<FileSystemFixture> makeFakeFixture() {
  auto fixture = std::make_unique<FakeFixture>();
  // Creates the fixture directory itself, as key() trims the trailing backslash. Without it,
  // listing the directory before anything was put in would give notFound.
  fixture->makeDirectory("");
  return fixture;
}

}  // namespace talliros::support
