// SPDX-License-Identifier: GPL-2.0-or-later
// A file system without unnamed files (as NFS, CIFS, FUSE or vfat are), loaded into keldrav with
// LD_PRELOAD: an open with O_TMPFILE is refused with EOPNOTSUPP, and each exclusive create is
// followed by a pause of 2 ms, the moment in which another process's clean-up could take the
// new file. Everything else goes on to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

int openAt(OpenAt next, int directory, const char* path, int flags, mode_t mode) {
  if ((flags & __O_TMPFILE) == __O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = next(directory, path, flags, mode);
  if (fd >= 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
    const int saved = errno;
    const timespec pause{0, 2'000'000};
    ::nanosleep(&pause, nullptr);
    errno = saved;
  }
  return fd;
}

OpenAt systemCall(const char* name) {
  return reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, name));
}

// The mode, given only with O_CREAT or O_TMPFILE.
mode_t modeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | __O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

// The 64-bit forms stand for both: they take every file, large or not.
int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  static const OpenAt next = systemCall("openat64");
  return openAt(next, directory, path, flags, mode);
}

// open(path, ...) is openat(AT_FDCWD, path, ...).
int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openat(AT_FDCWD, path, flags, mode);
}

int openat64(int, const char*, int, ...) __attribute__((alias("openat")));
int open64(const char*, int, ...) __attribute__((alias("open")));

}  // extern "C"
