#pragma once
// What the file system contract tests need of one system: a fresh
// directory of its own, filled with directories and files, and files read
// back. Each system that implements talliros::FileSystem gives one builder;
// tests/unit/platform/file_system_contract_test.cc runs the same cases
// against every builder instantiated with INSTANTIATE_TEST_SUITE_P.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "names/full_path.h"
#include "names/resolve.h"
#include "platform/file_system.h"

namespace talliros::support {

struct FileMarks {
  bool hidden = false;
  bool readOnly = false;
};

class FileSystemFixture {
 public:
  virtual ~FileSystemFixture() = default;

  virtual FileSystem& fileSystem() = 0;
  // Whether one directory can hold names that differ only in case.
  virtual bool keepsCaseVariants() const = 0;

  // Paths are relative to the fixture's directory, with "/" between real
  // names, which are used as given (any case).
  virtual void makeDirectory(const std::string& path) = 0;
  // A file holding `bytes`, with the marks asked for. A system whose hidden
  // mark is part of the name (a leading dot) puts it before the last name.
  virtual void makeFile(const std::string& path, const std::string& bytes,
                        FileMarks marks = {}) = 0;
  // The bytes of the file of exactly that real name; nothing when there is
  // none.
  virtual std::optional<std::string> readFile(const std::string& path) = 0;
  // Removes the entry of exactly that real name and all it holds, as
  // another program would.
  virtual void remove(const std::string& path) = 0;
  // The fixture's directory as a full path whose directories are all the
  // system's own names (as a current directory's are), with an empty
  // file-name part.
  virtual FullPath directory() = 0;
};

// How the contract suite gets a builder for each test.
struct FixtureMaker {
  std::string name;  // the test name's suffix: letters and digits
  std::function<std::unique_ptr<FileSystemFixture>()> make;
};

inline void PrintTo(const FixtureMaker& maker, std::ostream* out) { *out << maker.name; }

// The contract suite; a system's test file instantiates it with its maker:
// INSTANTIATE_TEST_SUITE_P(Posix, FileSystemContract,
//                          ::testing::Values(FixtureMaker{"Posix", ...}), fixtureName);
class FileSystemContract : public ::testing::TestWithParam<FixtureMaker> {
 protected:
  void SetUp() override { fixture = GetParam().make(); }
  std::unique_ptr<FileSystemFixture> fixture;
};

inline std::string fixtureName(const ::testing::TestParamInfo<FixtureMaker>& info) {
  return info.param.name;
}

// `base` (a directory's full path) with `typed` after it: "DATA\RADIO.B90",
// components as the name rules make them, "\" between them.
inline FullPath withTypedName(FullPath base, const std::string& typed) {
  base.text += typed;
  std::size_t start = 0;
  for (std::size_t end; (end = typed.find('\\', start)) != std::string::npos; start = end + 1) {
    base.directories.push_back(typed.substr(start, end - start));
  }
  base.fileName = typed.substr(start);
  return base;
}

// Every byte of an open file, read a few at a time; a refused read fails
// the test and ends the bytes.
inline std::string readAll(OpenFile& file) {
  std::string bytes;
  std::array<std::uint8_t, 3> chunk{};
  for (;;) {
    const TransferResult read = file.readAt(static_cast<std::int64_t>(bytes.size()), chunk);
    EXPECT_EQ(read.fault, FileFault::none);
    if (read.fault != FileFault::none || read.count == 0) return bytes;
    bytes.append(chunk.begin(), chunk.begin() + read.count);
  }
}

// What a resolved entry holds, read through the seam after an open of its
// path for reading, whatever it resolved to; nothing when the open is
// refused, its fault then in `refusal`.
inline std::optional<std::string> entryBytes(FileSystem& files, const ResolvedEntry& entry,
                                             FileFault* refusal = nullptr) {
  OpenResult opened = files.openFile(entry.systemPath, FileAccess::readOnly);
  if (refusal != nullptr) *refusal = opened.fault;
  if (!opened.file) return std::nullopt;
  return readAll(*opened.file);
}

// The entry's bytes as entryBytes reads them, or "<fault N>" for a refused
// open, to compare with expected bytes in one check.
inline std::string bytesOrFault(FileSystem& files, const ResolvedEntry& entry) {
  FileFault refusal = FileFault::none;
  const std::optional<std::string> bytes = entryBytes(files, entry, &refusal);
  if (!bytes) return "<fault " + std::to_string(static_cast<int>(refusal)) + ">";
  return *bytes;
}

}  // namespace talliros::support
