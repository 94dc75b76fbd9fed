// The POSIX side of a record file: exclusive creation that never replaces an existing file,
// and unbuffered writes that hand every byte to the operating system before they return.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

// Creates `path` as a new regular file, write only:
// O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode 0666 less the process's umask.
// An existing file or link of that name is never opened, truncated or replaced: the call fails
// with errno EEXIST instead. Retried on EINTR. Returns the descriptor, or -1 with errno set.
int CreateNewFile(const std::string& path);

// The write(2) call that WriteAll() uses; tests substitute a scripted one.
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);

// Writes all of `bytes` to `fd`: a short write is continued with the rest, a write interrupted
// by a signal (EINTR) is repeated. Stops at the first other failure (errno set) or at a write
// that makes no progress. `offset` grows by every byte actually written, also on failure.
// True when every byte was written.
bool WriteAll(int fd, std::string_view bytes, off_t& offset, WriteCall call = nullptr);

}  // namespace vantrel
