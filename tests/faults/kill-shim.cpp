// Preloaded into a program under test: counts the calls that change the file system (a file
// opened for writing or made, a write into a file, a rename, a link, a removal, a sync, a change of
// mode, owner or times) and kills the process with SIGKILL just before the Nth, as a power cut or
// a kill would stop it there.
//   TARVELO_KILL_AT=N      the call to stop at (none: run to the end)
//   TARVELO_CALLS_FILE=F   where to write, at a normal end, how many such calls were made
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace {

// Shared by the wrappers below: each decides whether its call counts, passes through Count, then
// forwards to the next definition of the same name. Atomic, so that calls from several threads get
// distinct numbers and just one of them can be the Nth.
std::atomic<long> gCalls{0};
// Set once Report starts; from then on calls are forwarded but neither counted nor stopped.
std::atomic<bool> gOff{false};

// The environment is read once, at the first counted call, so a later change to the variable has
// no effect. Unset or not a number gives 0, which never matches because counting starts at 1.
long KillAt() {
    static const long at = [] {
        const char* v = getenv("TARVELO_KILL_AT");
        return v ? atol(v) : 0L;
    }();
    return at;
}

// Must run before the real call, so that the Nth has no effect at all. With N=3 and the sequence
// creating open, write, rename, the process dies with the new file written but not yet renamed.
// SIGKILL can't be caught and skips destructors, so a stopped run writes no calls file.
void Count() {
    if (gOff.load()) return;
    const long n = ++gCalls;
    if (n == KillAt()) raise(SIGKILL);
}

// O_RDONLY is 0 on Linux, so a plain read matches none of these bits and isn't counted.
bool Writes(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// Keeps output to pipes, terminals and sockets from shifting the numbering. A bad descriptor gives
// false, and the real call is left to report the error.
bool IsFile(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// RTLD_NEXT skips this library and finds the definition after it; calling the function by its
// plain name would come back into the wrapper forever. The cast is unchecked, so F must match the
// real signature.
template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// With a result of 3, N from 1 to 3 each stops a run that makes the same calls, and N=4 lets it
// finish.
__attribute__((destructor)) void Report() {
    // Comes first, so that opening and writing the report can't add to the count or set off the
    // kill.
    gOff = true;
    if (const char* file = getenv("TARVELO_CALLS_FILE")) {
        if (FILE* f = fopen(file, "w")) {
            fprintf(f, "%ld\n", gCalls.load());
            fclose(f);
        }
    }
}

}  // namespace

// A macro because va_start works only inside the variadic function itself; it expects a last named
// parameter called flags.
#define MODE_ARG                         \
    mode_t mode = 0;                     \
    if (flags & (O_CREAT | O_TMPFILE)) { \
        va_list ap;                      \
        va_start(ap, flags);             \
        mode = va_arg(ap, mode_t);       \
        va_end(ap);                      \
    }

extern "C" {

// Counted by the flags alone, before the outcome is known, so an open that then fails still takes
// a number.
int open(const char* path, int flags, ...) {
    MODE_ARG
    if (Writes(flags)) Count();
    return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}
// Programs built for large files call the 64 names, which need wrappers of their own.
int open64(const char* path, int flags, ...) {
    MODE_ARG
    if (Writes(flags)) Count();
    return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    MODE_ARG
    if (Writes(flags)) Count();
    return Next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
    MODE_ARG
    if (Writes(flags)) Count();
    return Next<int (*)(int, const char*, int, ...)>("openat64")(dir, path, flags, mode);
}
// Always creates or truncates for writing, so there are no flags to test.
int creat(const char* path, mode_t mode) {
    Count();
    return Next<int (*)(const char*, mode_t)>("creat")(path, mode);
}
int mkstemp(char* t) {
    Count();
    return Next<int (*)(char*)>("mkstemp")(t);
}
int mkostemp(char* t, int flags) {
    Count();
    return Next<int (*)(char*, int)>("mkostemp")(t, flags);
}
int mkstemps(char* t, int s) {
    Count();
    return Next<int (*)(char*, int)>("mkstemps")(t, s);
}
int mkostemps(char* t, int s, int flags) {
    Count();
    return Next<int (*)(char*, int, int)>("mkostemps")(t, s, flags);
}
// One call is one number whatever its size, so a stop falls between whole writes.
ssize_t write(int fd, const void* b, size_t n) {
    if (IsFile(fd)) Count();
    return Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, b, n);
}
ssize_t pwrite(int fd, const void* b, size_t n, off_t o) {
    if (IsFile(fd)) Count();
    return Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, b, n, o);
}
ssize_t pwrite64(int fd, const void* b, size_t n, off_t o) {
    if (IsFile(fd)) Count();
    return Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64")(fd, b, n, o);
}
// All n buffers together count once.
ssize_t writev(int fd, const struct iovec* v, int n) {
    if (IsFile(fd)) Count();
    return Next<ssize_t (*)(int, const struct iovec*, int)>("writev")(fd, v, n);
}
// A stop here leaves both names as they were before the call.
int rename(const char* a, const char* b) {
    Count();
    return Next<int (*)(const char*, const char*)>("rename")(a, b);
}
int renameat(int d1, const char* a, int d2, const char* b) {
    Count();
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(d1, a, d2, b);
}
int renameat2(int d1, const char* a, int d2, const char* b, unsigned f) {
    Count();
    return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(d1, a, d2, b, f);
}
int link(const char* a, const char* b) {
    Count();
    return Next<int (*)(const char*, const char*)>("link")(a, b);
}
int linkat(int d1, const char* a, int d2, const char* b, int f) {
    Count();
    return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(d1, a, d2, b, f);
}
int symlink(const char* a, const char* b) {
    Count();
    return Next<int (*)(const char*, const char*)>("symlink")(a, b);
}
int unlink(const char* p) {
    Count();
    return Next<int (*)(const char*)>("unlink")(p);
}
int unlinkat(int d, const char* p, int f) {
    Count();
    return Next<int (*)(int, const char*, int)>("unlinkat")(d, p, f);
}
// Takes one number, whether it removes a file or an empty directory.
int remove(const char* p) {
    Count();
    return Next<int (*)(const char*)>("remove")(p);
}
int rmdir(const char* p) {
    Count();
    return Next<int (*)(const char*)>("rmdir")(p);
}
int mkdir(const char* p, mode_t m) {
    Count();
    return Next<int (*)(const char*, mode_t)>("mkdir")(p, m);
}
int mkdirat(int d, const char* p, mode_t m) {
    Count();
    return Next<int (*)(int, const char*, mode_t)>("mkdirat")(d, p, m);
}
int fchmod(int fd, mode_t m) {
    Count();
    return Next<int (*)(int, mode_t)>("fchmod")(fd, m);
}
int chmod(const char* p, mode_t m) {
    Count();
    return Next<int (*)(const char*, mode_t)>("chmod")(p, m);
}
int fchown(int fd, uid_t u, gid_t g) {
    Count();
    return Next<int (*)(int, uid_t, gid_t)>("fchown")(fd, u, g);
}
int chown(const char* p, uid_t u, gid_t g) {
    Count();
    return Next<int (*)(const char*, uid_t, gid_t)>("chown")(p, u, g);
}
int futimens(int fd, const struct timespec t[2]) {
    Count();
    return Next<int (*)(int, const struct timespec*)>("futimens")(fd, t);
}
int utimensat(int d, const char* p, const struct timespec t[2], int f) {
    Count();
    return Next<int (*)(int, const char*, const struct timespec*, int)>("utimensat")(d, p, t, f);
}
// Counted so that a stop can fall between the last write and its sync.
int fsync(int fd) {
    Count();
    return Next<int (*)(int)>("fsync")(fd);
}
int fdatasync(int fd) {
    Count();
    return Next<int (*)(int)>("fdatasync")(fd);
}
// Counted whether it shortens or extends the file; a stop leaves the old length.
int ftruncate(int fd, off_t l) {
    Count();
    return Next<int (*)(int, off_t)>("ftruncate")(fd, l);
}
int ftruncate64(int fd, off_t l) {
    Count();
    return Next<int (*)(int, off_t)>("ftruncate64")(fd, l);
}
int fsetxattr(int fd, const char* n, const void* v, size_t s, int f) {
    Count();
    return Next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(fd, n, v, s, f);
}
}
