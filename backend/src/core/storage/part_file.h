// A file being written: made under a fresh temporary name in its destination folder and renamed
// onto its final name only once it is complete, so a failed write never leaves a shortened file
// and never touches an earlier file of the same name.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"
#include "storage/file_descriptor.h"

namespace tessary {

// Removes the files a write stopped midway (a killed program) left in `dir` under names made from
// `pattern` as create() makes them; anything else, folders and links included, stays. Answers
// how many went. A folder that cannot be read removes nothing.
std::size_t remove_left_part_files(const std::filesystem::path& dir, const std::string& pattern);

class PartFile {
 public:
  // Creates a file named after `pattern` (which ends in "XXXXXX.part"; the X are replaced)
  // exclusively in `dir` (no existing file or link is followed), mode 0600. The error is the
  // operating system's description.
  static Result<PartFile> create(const std::filesystem::path& dir, const std::string& pattern);

  PartFile(PartFile&& other) noexcept;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  PartFile& operator=(PartFile&&) = delete;
  // Removes the file unless it was committed.
  ~PartFile();

  Status write(std::string_view bytes);
  // Empties the file to start over.
  Status restart();
  // Gives the file `mode`, flushes it to disk and renames it to `target`, replacing what was
  // there. On failure the file is still removed by the destructor.
  Status commit(const std::filesystem::path& target, mode_t mode);
  // The same, except that nothing is ever replaced: the file is linked under `target` only when
  // no entry (a dangling link included) has that name. Answers false when the name is taken; the
  // file then stays temporary, ready to be offered another name.
  Result<bool> commit_new(const std::filesystem::path& target, mode_t mode);

 private:
  PartFile(std::string path, FileDescriptor fd);
  // Gives the file `mode`, flushes it to disk and closes it; once only.
  Status finish(mode_t mode);
  std::string path_;
  FileDescriptor fd_;
};

}  // namespace tessary
