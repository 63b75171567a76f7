// A test-only LD_PRELOAD library that makes one folder behave like a failing disk, without root
// or mounts. BRINDLE_FAULT_DIR names the folder, BRINDLE_FAULT_ERRNO the fault:
//   ENOSPC  every write that adds bytes fails, as on a full file system
//   EIO     writes and syncs fail, as on a dying disk
//   EROFS   opening for writing, creating, renaming and removing fail, as on a read-only mount
// Both are read on every call, so a test can fill and free the disk while it runs.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

// Returns the errno to inject, or 0 when either variable is unset or the name is not one of these
// three. Callers compare the result with the faults that apply to them, so a fault leaves
// unrelated calls working.
static int Fault(void) {
    const char* name = getenv("BRINDLE_FAULT_ERRNO");
    if (!name || !getenv("BRINDLE_FAULT_DIR")) return 0;
    if (strcmp(name, "ENOSPC") == 0) return ENOSPC;
    if (strcmp(name, "EIO") == 0) return EIO;
    if (strcmp(name, "EROFS") == 0) return EROFS;
    return 0;
}

// Compares paths as text, after putting the working directory in front of a relative one.
// BRINDLE_FAULT_DIR must therefore be absolute and have no trailing slash.
static int Inside(const char* path) {
    const char* dir = getenv("BRINDLE_FAULT_DIR");
    if (!dir || !path) return 0;
    char absolute[4096];
    if (path[0] != '/') {
        if (!getcwd(absolute, sizeof absolute)) return 0;
        size_t n = strlen(absolute);
        snprintf(absolute + n, sizeof absolute - n, "/%s", path);
        path = absolute;
    }
    size_t n = strlen(dir);
    // The character after the prefix must end a path component: with /tmp/db as the folder,
    // /tmp/db and /tmp/db/x match but /tmp/db2 does not.
    return strncmp(path, dir, n) == 0 && (path[n] == '/' || path[n] == 0);
}

// Calls that take a descriptor have no path, so it is read back from the link Linux keeps under
// /proc/self/fd.
static int FdInside(int fd) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    // readlink does not terminate its result, which is why one byte was held back above.
    path[n] = 0;
    return Inside(path);
}

// Finds the next definition after this library, normally libc's. Calling the function by its plain
// name would enter the wrapper again without end.
#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// Sets errno and returns 1 when the write must fail. A count of 0 passes, since it adds no bytes.
static int FailWrite(int fd, size_t count) {
    int e = Fault();
    if ((e == ENOSPC || e == EIO) && count > 0 && FdInside(fd)) {
        errno = e;
        return 1;
    }
    return 0;
}

ssize_t write(int fd, const void* buf, size_t count) {
    if (FailWrite(fd, count)) return -1;
    return NEXT(write)(fd, buf, count);
}
ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    if (FailWrite(fd, count)) return -1;
    return NEXT(pwrite)(fd, buf, count, offset);
}
ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
    if (FailWrite(fd, count)) return -1;
    return NEXT(pwrite64)(fd, buf, count, offset);
}
// The lengths are not summed; having at least one buffer counts as writing.
ssize_t writev(int fd, const struct iovec* iov, int n) {
    if (FailWrite(fd, n > 0 ? 1 : 0)) return -1;
    return NEXT(writev)(fd, iov, n);
}
// Reserving space takes room on the disk, so it is treated as a write of one byte.
int fallocate(int fd, int mode, off_t offset, off_t len) {
    if (FailWrite(fd, 1)) return -1;
    return NEXT(fallocate)(fd, mode, offset, len);
}
int posix_fallocate(int fd, off_t offset, off_t len) {
    // posix_fallocate returns the error number itself instead of -1, and FailWrite has just stored
    // it in errno.
    if (FailWrite(fd, 1)) return errno;
    return NEXT(posix_fallocate)(fd, offset, len);
}
// Only the output descriptor is tested, so copying out of the folder still works. sendfile below
// takes its output first, unlike this call.
ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t len, unsigned flags) {
    if (FailWrite(out, len)) return -1;
    return NEXT(copy_file_range)(in, inOffset, out, outOffset, len, flags);
}
ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
    if (FailWrite(out, count)) return -1;
    return NEXT(sendfile)(out, in, offset, count);
}
ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) {
    if (FailWrite(out, count)) return -1;
    return NEXT(sendfile64)(out, in, offset, count);
}
// Only EIO fails a sync; on a full disk the data already written can still be flushed.
int fsync(int fd) {
    if (Fault() == EIO && FdInside(fd)) {
        errno = EIO;
        return -1;
    }
    return NEXT(fsync)(fd);
}
int fdatasync(int fd) {
    if (Fault() == EIO && FdInside(fd)) {
        errno = EIO;
        return -1;
    }
    return NEXT(fdatasync)(fd);
}
// Shrinking a file stays possible under ENOSPC, so a program can free room.
int ftruncate(int fd, off_t length) {
    if (Fault() == EROFS && FdInside(fd)) {
        errno = EROFS;
        return -1;
    }
    return NEXT(ftruncate)(fd, length);
}

static int ReadOnly(const char* path) { return Fault() == EROFS && Inside(path); }
// O_RDONLY is 0 on Linux and cannot be tested as a bit, so this looks for flags that write, create
// or truncate.
static int Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// Shared body of the four open wrappers. It uses path and flags by name, so the wrappers must keep
// those parameter names; the variable arguments are what comes before flags. The check comes
// before the real call, so a refused open neither creates nor truncates a file.
#define OPEN_BODY(next, ...)                                                                                                     \
    mode_t mode = 0;                                                                                                             \
    if (flags & (O_CREAT | O_TMPFILE)) {                                                                                         \
        va_list args;                                                                                                            \
        va_start(args, flags);                                                                                                   \
        mode = va_arg(args, mode_t);                                                                                             \
        va_end(args);                                                                                                            \
    }                                                                                                                            \
    if (Writes(flags) && ReadOnly(path)) {                                                                                       \
        errno = EROFS;                                                                                                           \
        return -1;                                                                                                               \
    }                                                                                                                            \
    return next(__VA_ARGS__, flags, mode);

int open(const char* path, int flags, ...) { OPEN_BODY(NEXT(open), path) }
int open64(const char* path, int flags, ...) { OPEN_BODY(NEXT(open64), path) }
int openat(int dirfd, const char* path, int flags, ...) { OPEN_BODY(NEXT(openat), dirfd, path) }
int openat64(int dirfd, const char* path, int flags, ...) { OPEN_BODY(NEXT(openat64), dirfd, path) }

// A rename changes the folders at both ends, so moving a file into or out of the read-only one
// fails as well.
int rename(const char* from, const char* to) {
    if (ReadOnly(from) || ReadOnly(to)) {
        errno = EROFS;
        return -1;
    }
    return NEXT(rename)(from, to);
}
// Only EROFS blocks removal, so files can still be deleted to make room on a full disk.
int unlink(const char* path) {
    if (ReadOnly(path)) {
        errno = EROFS;
        return -1;
    }
    return NEXT(unlink)(path);
}
int mkdir(const char* path, mode_t mode) {
    if (ReadOnly(path)) {
        errno = EROFS;
        return -1;
    }
    return NEXT(mkdir)(path, mode);
}
// Only the new name is tested, because a link adds its entry there and leaves the source's folder
// unchanged.
int link(const char* from, const char* to) {
    if (ReadOnly(to)) {
        errno = EROFS;
        return -1;
    }
    return NEXT(link)(from, to);
}
