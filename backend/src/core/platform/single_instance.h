// One running copy of the program per data folder: two copies on one database would each take
// the same registration or payment as new, at the same moment.
#pragma once

#include <filesystem>

#include "result.h"
#include "storage/file_descriptor.h"

namespace tessary {

struct InstanceClaim {
  // True: this process is the running copy and holds the lock until it ends.
  bool first = false;
  FileDescriptor lock;
  // Readable when a later start asks this copy to show its window (accept_show_request); -1 when
  // the socket could not be made (the lock still holds).
  FileDescriptor listener;
};

// Takes an exclusive lock on <dir>/instance.lock. When another process holds it, asks that copy
// through <dir>/instance.sock to show its window and answers first = false once it has; a copy
// that does not answer is ending, and its lock is waited for (10 s at most, then first = false).
// Fails only when the lock file cannot be opened or locked.
Result<InstanceClaim> claim_single_instance(const std::filesystem::path& dir);

// Takes one waiting request off the listener and answers that the window is shown. True when
// there was one.
bool accept_show_request(int listener);

}  // namespace tessary
