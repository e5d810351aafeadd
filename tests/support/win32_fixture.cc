/*
 * Builds files and directories on a real Windows disk for tests and hands out a Win32FileSystem to
 * look at them with. Names arrive as relative byte strings, are widened and given backslashes, and
 * reach the system through the scratch directory's literal paths. The scratch directory is also
 * the process's working directory until it is destroyed, when the previous one comes back and the
 * tree is removed.
 */
#include "support/win32_fixture.h"

#include "platform/win32/file_system.h"

namespace talliros::support {
namespace {

// Empties the directory depth first, since RemoveDirectoryW takes only an empty one. Attributes
// are reset before each deletion because a read-only file cannot be deleted.
void removeTree(const std::wstring& directory) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = directory + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        removeTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    // An open search keeps a handle on the directory, so it is closed before the removal below.
    FindClose(search);
  }
  RemoveDirectoryW(directory.c_str());
}

std::wstring wide(const std::string& path) {
  std::wstring result = systemName(path);
  for (wchar_t& c : result) {
    if (c == L'/') c = L'\\';
  }
  return result;
}

class Win32Fixture final : public FileSystemFixture {
 public:
  FileSystem& fileSystem() override { return disk_; }
  // One directory of a Windows disk holds one entry for all the cases of a name.
  bool keepsCaseVariants() const override { return false; }
  void makeDirectory(const std::string& path) override {
    std::wstring partial;
    // The added backslash makes the last part count too: "a/b" creates "a", then "a\b". A level
    // that already exists just makes its call fail, which is ignored.
    for (const wchar_t c : wide(path) + L"\\") {
      if (c == L'\\') scratch_.makeDirectory(partial);
      partial += c;
    }
  }
  void makeFile(const std::string& path, const std::string& bytes, FileMarks marks) override {
    DWORD attributes = 0;
    if (marks.hidden) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (marks.readOnly) attributes |= FILE_ATTRIBUTE_READONLY;
    scratch_.write(wide(path), bytes, attributes);
  }
  std::optional<std::string> readFile(const std::string& path) override {
    // Only the file of exactly that name: the system's lookup ignores case.
    const std::wstring name = wide(path);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(scratch_.pathOf(name).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    // The search reports the name as stored, so asking for "readme.txt" when the disk holds
    // "README.TXT" gives nothing. A name without a backslash is compared whole, as npos + 1 wraps
    // to 0.
    const std::wstring last = name.substr(name.find_last_of(L'\\') + 1);
    if (found.cFileName != last || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::nullopt;
    }
    return scratch_.read(name);
  }
  void remove(const std::string& path) override {
    const std::wstring entry = scratch_.pathOf(wide(path));
    SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
    // DeleteFileW fails on a directory, which is then removed with its contents.
    if (!DeleteFileW(entry.c_str())) removeTree(entry);
  }
  FullPath directory() override { return fullPathOfDirectory(scratch_.path()); }

 private:
  // Declared before disk_, so the directory is made first and removed last.
  Win32ScratchDirectory scratch_;
  Win32FileSystem disk_;
};

}  // namespace

Win32ScratchDirectory::Win32ScratchDirectory() {
  wchar_t previous[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH + 1, previous);
  previous_ = previous;
  wchar_t temporary[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temporary);
  for (unsigned attempt = 0;; ++attempt) {
    // GetTempPathW's result ends in a backslash, so none is added. Process 7312 at tick 123456
    // tries "tl7312_456"; if that name is taken, the attempt count moves the number on even when
    // the tick has not changed.
    path_ = std::wstring(temporary) + L"tl" + std::to_wstring(GetCurrentProcessId() % 100000) +
            L"_" + std::to_wstring((GetTickCount() + attempt) % 1000);
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
  SetCurrentDirectoryW(path_.c_str());
}

Win32ScratchDirectory::~Win32ScratchDirectory() {
  // Windows does not remove a directory that is a process's current one, so the process leaves it
  // first.
  SetCurrentDirectoryW(previous_.c_str());
  removeTree(L"\\\\?\\" + path_);
}

// Takes a name relative to the scratch directory. Windows does not convert slashes after the
// "\\?\" prefix, so that is done here.
std::wstring Win32ScratchDirectory::pathOf(const std::wstring& name) const {
  // The literal form, which reaches a folder named like a device too.
  std::wstring path = L"\\\\?\\" + path_ + L"\\" + name;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

void Win32ScratchDirectory::write(const std::wstring& name, const std::string& bytes,
                                  DWORD attributes) const {
  const std::wstring path = pathOf(name);
  // CREATE_ALWAYS is refused on an existing hidden or read-only file unless the attributes match,
  // so they are cleared first. For a new file this call fails without effect.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // Set last, so that a read-only mark cannot hinder the writing; 0 leaves the file normal.
  if (attributes != 0) SetFileAttributesW(path.c_str(), attributes);
}

// Makes one level only: the parent must exist already.
void Win32ScratchDirectory::makeDirectory(const std::wstring& name) const {
  CreateDirectoryW(pathOf(name).c_str(), nullptr);
}

// Gives nothing when the file cannot be opened, but an empty string for an empty file. The sharing
// flags allow for another handle still open for writing.
std::optional<std::string> Win32ScratchDirectory::read(const std::wstring& name) const {
  const HANDLE file =
      CreateFileW(pathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

FullPath fullPathOfDirectory(const std::wstring& realDirectory) {
  FullPath path;
  // Clearing bit 0x20 makes an ASCII letter upper case: 'c' (0x63) becomes 'C' (0x43). An empty
  // path makes at() throw.
  path.drive = static_cast<char>(realDirectory.at(0) & ~0x20);
  path.text = {path.drive, ':'};
  std::size_t start = 3;  // after "X:\"
  while (start < realDirectory.size()) {
    std::size_t end = realDirectory.find(L'\\', start);
    if (end == std::wstring::npos) end = realDirectory.size();
    // Skips the empty piece between doubled backslashes, so the count below covers real names
    // only.
    if (end > start) {
      path.directories.push_back(keptSystemText(realDirectory.substr(start, end - start)));
      path.text += "\\" + path.directories.back();
    }
    start = end + 1;
  }
  path.text += "\\";
  path.fromCurrentDirectory = path.directories.size();
  return path;
}

std::unique_ptr<FileSystemFixture> makeWin32Fixture() { return std::make_unique<Win32Fixture>(); }

}  // namespace talliros::support
