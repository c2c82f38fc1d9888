// Replacing a file so that readers see either the old content or the whole new content, never
// a shortened file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "result.h"

namespace tessary {

// Writes the bytes to a fresh temporary file in `dir` (created exclusively, so no existing file
// or link is followed), flushes it to disk, gives it `mode` and renames it to dir/name,
// replacing what was there. On failure the temporary file is removed, dir/name is left as it
// was, and the error is the operating system's description of the cause.
Status write_file_atomically(const std::filesystem::path& dir, const std::string& name, std::string_view bytes,
                             mode_t mode = 0600);

// Writes the bytes as write_file_atomically does, but never replaces anything: the finished file
// takes the first of name_for(1), name_for(2), …, name_for(tries) that no entry of `dir` has, in
// one step per name, so two writers never take the same name. Answers the name taken. Fails,
// leaving nothing behind, when every name is taken ("no free name from <first> to <last>") or with
// the operating system's description of the cause.
Result<std::string> write_new_file(const std::filesystem::path& dir, const std::function<std::string(int)>& name_for,
                                   int tries, std::string_view bytes, mode_t mode = 0600);

// Copies the regular file `source` to dir/name in the same way, streaming it. Fails, leaving
// nothing behind, when the source is not a regular file or cannot be read.
Status copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& dir,
                            const std::string& name, mode_t mode = 0600);

// Removes the temporary files of the two above that a killed program left in `dir` (hidden,
// never listed as backups, but taking space); answers how many. Call it only when no write into
// `dir` can be running, at start-up.
std::size_t remove_left_temporary_files(const std::filesystem::path& dir);

}  // namespace tessary
