// Seekable byte streams: the abstract TStream, TMemoryStream and a buffered TFileStream.
// Positions and sizes are signed 64-bit. Seeking past the end is allowed; only a later read fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvelo {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
  public:
    virtual ~TStream() = default;

    // Reads up to count bytes; gives the number read (0 at or past the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes; gives the number written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    // Bytes from the position to the end; 0 when the position stands at or past the end.
    int64_t Remaining();

    // Reads exactly count bytes or fails with EReadError.
    void ReadBuffer(void* buffer, int64_t count);
    // Writes exactly count bytes or fails with EWriteError.
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source's position (count 0: the whole source from its start);
    // fails with EReadError when the source holds fewer. Gives the number of bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);

    uint8_t ReadByte() {
        uint8_t b;
        ReadBuffer(&b, 1);
        return b;
    }
};

class TMemoryStream : public TStream {
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(FData.size()); }

    void SetSize(int64_t size);
    void Clear();
    const uint8_t* Memory() const { return FData.data(); }
    const std::vector<uint8_t>& Bytes() const { return FData; }

  private:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;
};

// A file stream with its own buffer, so that reading one value at a time costs no system call
// per value.
class TFileStream : public TStream {
  public:
    enum class Mode { fmOpenRead, fmCreate, fmOpenReadWrite };
    // Fails with EFOpenError when the file cannot be opened or created.
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;

    // Writes what is buffered to the file; with toDisk also asks the system to put it on disk.
    // Fails with EWriteError.
    void Flush(bool toDisk = false);
    int Handle() const { return FHandle; }
    const std::string& FileName() const { return FFileName; }

  private:
    void FlushWrites();

    std::string FFileName;
    int FHandle = -1;
    int64_t FPosition = 0;
    int64_t FSize = 0;
    // Read buffer: file bytes [FBufStart, FBufStart + FBufLen) in the first FBufLen of FBufCap
    // bytes. It is not cleared when made: only bytes a read put there are ever looked at.
    std::unique_ptr<uint8_t[]> FBuffer;
    int64_t FBufCap = 0;
    int64_t FBufStart = 0;
    int64_t FBufLen = 0;
    // Pending writes: bytes for [FWriteStart, FWriteStart + FPending.size()).
    std::vector<uint8_t> FPending;
    int64_t FWriteStart = 0;
};

}  // namespace tarvelo
