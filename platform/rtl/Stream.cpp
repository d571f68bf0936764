/*
 * Implements seekable streams over memory and over regular files, with exact-count reads, writes
 * and copying built on the virtual Read, Write, Seek and Size. The file stream keeps its own
 * position and size and uses pread and pwrite, so the descriptor's offset plays no part. It holds
 * one read buffer and one run of pending writes: Read flushes the pending bytes first, and Write
 * discards a read buffer it overlaps, which keeps the two consistent. Write errors can therefore
 * surface later than the Write that caused them, in a following Write, Read or Flush.
 */
#include "Stream.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Exceptions.h"

namespace tarvelo {

namespace {
// The first read of a file takes a small piece (the engine usually needs only the first segments);
// later reads take large ones.
constexpr int64_t kFirstBufferSize = 8 * 1024;
// Serves both as the size of later read buffers and as the amount of pending writes that triggers
// a flush.
constexpr int64_t kBufferSize = 64 * 1024;
constexpr int64_t kCopyChunk = 64 * 1024;
}  // namespace

int64_t TStream::Remaining() {
    const int64_t pos = Position();
    const int64_t size = Size();
    return pos < size ? size - pos : 0;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A count of 0 succeeds without calling Read, and a negative one fails. After a short read the
    // position has already moved past the bytes that were there.
    if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Zero means the whole source, so a caller whose computed count may be 0 must test for that
    // itself.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // Fail before writing anything when the source cannot hold what is asked for: a count read
    // from a damaged file must not make the destination grow without bound.
    if (count < 0 || count > source.Remaining()) throw EReadError();
    if (auto* mem = dynamic_cast<TMemoryStream*>(this)) {
        // Grows the memory once instead of chunk by chunk. The maximum keeps bytes beyond the
        // copied range: with size 100, position 10 and count 20 the size stays 100.
        mem->SetSize(std::max(mem->Size(), mem->Position() + count));
    }
    // No larger than the count, so a small copy makes a small buffer; an empty source gives an
    // empty one and the loop does not run.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(count, kCopyChunk)));
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t size = Size();
    if (count <= 0 || FPosition >= size) return 0;
    const int64_t n = std::min(count, size - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const int64_t end = FPosition + count;
    // A position past the end leaves a gap that resize fills with zeros: with size 10 and position
    // 20, writing 5 bytes gives size 25 and zeros at 10 to 19.
    if (end > Size()) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = FPosition;
    if (origin == TSeekOrigin::soEnd) base = Size();
    const int64_t target = base + offset;
    // Thrown before FPosition changes, so a failed seek leaves the stream where it was.
    if (target < 0) throw EReadError();
    FPosition = target;
    return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
    FData.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // Shrinking pulls the position back to the new end; growing adds zero bytes and leaves it
    // alone.
    if (FPosition > size) FPosition = size;
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& fileName, Mode mode) : FFileName(fileName) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::fmOpenRead:
            flags |= O_RDONLY;
            break;
        case Mode::fmCreate:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
        case Mode::fmOpenReadWrite:
            flags |= O_RDWR;
            break;
    }
    // Opened without blocking, so that a FIFO or a device named like a picture can be refused
    // instead of waiting for a writer; only regular files are streams here.
    FHandle = ::open(fileName.c_str(), flags | O_NONBLOCK, 0666);
    if (FHandle < 0) throw EFOpenError(fileName, errno);
    struct stat st {};
    const bool statted = ::fstat(FHandle, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode) ||
        ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK) != 0) {
        // Taken before close, which may overwrite errno. For a regular file the failure was
        // fcntl's, so errno still holds its reason.
        const int err = !statted              ? errno
                        : S_ISDIR(st.st_mode) ? EISDIR
                        : S_ISREG(st.st_mode) ? errno
                                              : EINVAL;
        ::close(FHandle);
        // The destructor does not run when a constructor throws, so the descriptor has to be
        // closed here.
        FHandle = -1;
        throw EFOpenError(fileName, err);
    }
    // Read once at opening; afterwards Write alone raises it, so growth made by another process
    // goes unnoticed.
    FSize = st.st_size;
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) {
        try {
            FlushWrites();
        } catch (...) {
            // A destructor cannot report; callers who need to know call Flush first.
        }
        ::close(FHandle);
    }
}

// Writes the pending run at FWriteStart, continuing after partial writes. On failure the rest is
// dropped before the throw, so the destructor does not try the same bytes again.
void TFileStream::FlushWrites() {
    if (FPending.empty()) return;
    const uint8_t* p = FPending.data();
    int64_t left = static_cast<int64_t>(FPending.size());
    int64_t at = FWriteStart;
    while (left > 0) {
        const ssize_t n = ::pwrite(FHandle, p, static_cast<size_t>(left), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            FPending.clear();
            throw EWriteError(std::strerror(errno));
        }
        p += n, left -= n, at += n;
    }
    FPending.clear();
}

void TFileStream::Flush(bool toDisk) {
    // Pending bytes must reach the system first, as fsync knows nothing of FPending.
    FlushWrites();
    if (toDisk && ::fsync(FHandle) != 0) throw EWriteError(std::strerror(errno));
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // pread sees only what is in the file, so pending writes must go there before anything is
    // read.
    FlushWrites();
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        if (FPosition >= FBufStart && FPosition < FBufStart + FBufLen) {
            const int64_t n = std::min(count - done, FBufStart + FBufLen - FPosition);
            std::memcpy(out + done, FBuffer.get() + (FPosition - FBufStart), static_cast<size_t>(n));
            done += n, FPosition += n;
            continue;
        }
        if (FPosition >= FSize) break;
        const int64_t want = count - done;
        // At first, reads of 8 KiB or more bypass the buffer; once it has grown to 64 KiB, only
        // those of 64 KiB or more do.
        if (want >= kFirstBufferSize && want >= FBufCap) {
            // A large read goes straight into the caller's memory.
            const ssize_t n = ::pread(FHandle, out + done, static_cast<size_t>(want), FPosition);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n, FPosition += n;
            continue;
        }
        // The first fill takes 8 KiB and the next 64 KiB. Replacing the buffer loses nothing this
        // read needs, since the position already lies outside it.
        const int64_t chunk = FBufCap == 0 ? kFirstBufferSize : kBufferSize;
        if (FBufCap < chunk) {
            FBuffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(chunk));
            FBufCap = chunk;
            FBufLen = 0;
        }
        ssize_t n;
        do {
            n = ::pread(FHandle, FBuffer.get(), static_cast<size_t>(chunk), FPosition);
        } while (n < 0 && errno == EINTR);
        // A read error ends the loop like the end of the file: the caller sees a short count,
        // which ReadBuffer turns into EReadError.
        if (n <= 0) break;
        FBufStart = FPosition;
        FBufLen = n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // FPending holds one unbroken run. With 100 bytes pending from offset 0, a write at 100 is
    // appended, while one at 50 first flushes them and starts a new run.
    if (!FPending.empty() && FWriteStart + static_cast<int64_t>(FPending.size()) != FPosition) FlushWrites();
    if (FPending.empty()) FWriteStart = FPosition;
    const auto* in = static_cast<const uint8_t*>(buffer);
    FPending.insert(FPending.end(), in, in + count);
    // Whatever the read buffer held of these bytes is stale now.
    if (FPosition < FBufStart + FBufLen && FPosition + count > FBufStart) FBufLen = 0;
    FPosition += count;
    // Counts bytes still pending, so Size and seeks from the end already include them.
    FSize = std::max(FSize, FPosition);
    if (static_cast<int64_t>(FPending.size()) >= kBufferSize) FlushWrites();
    return count;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = FPosition;
    if (origin == TSeekOrigin::soEnd) base = FSize;
    const int64_t target = base + offset;
    if (target < 0) throw EReadError();
    // Only the number changes: buffered and pending bytes stay, and the next Read or Write decides
    // whether they still fit.
    FPosition = target;
    return FPosition;
}

int64_t TFileStream::Size() {
    return FSize;
}

}  // namespace tarvelo
