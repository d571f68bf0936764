// TExifInfo: the EXIF engine object. One per picture read: it finds the APP1 segment of a JPEG
// stream, walks IFD0 with its Exif, GPS and Interoperability directories into the main entry
// collection and IFD1 with its sub-directories into the thumbnail collection, and reports
// failures through OnError or EExifError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "EntryItem.h"
#include "ExifError.h"
#include "ExifRational.h"
#include "rtl/Stream.h"

namespace tarvelo {

class TExifInfo;

// Sender, ErrCode, AllowError (true on entry; false suppresses the error).
using TExifReadErrorEvent = std::function<void(TExifInfo& sender, int32_t errCode, bool& allowError)>;
using TNotifyEvent = std::function<void(TExifInfo& sender)>;

class TExifInfo {
public:
    TExifInfo();
    virtual ~TExifInfo();
    TExifInfo(const TExifInfo&) = delete;
    TExifInfo& operator=(const TExifInfo&) = delete;

    // ---- reading ----
    const std::string& ImageFileName() const { return FImageFileName; }
    // Reads the named file (a native file-system path). The empty name changes nothing.
    void SetImageFileName(const std::string& fileName);
    // Reads the JPEG that starts at the stream's position.
    void ReadExifData(TStream& stream);
    // True when an APP1 segment carrying an EXIF block is found; position and engine unchanged.
    bool IsExif(TStream& stream);
    // The same for a file; EFOpenError when it cannot be opened.
    bool IsExif(const std::string& fileName);

    bool TagExists(uint16_t tag, TExifIFD ifd) const { return FEntrys.IndexOfTag(tag, ifd) >= 0; }
    bool ThmTagExists(uint16_t tag, TExifIFD ifd) const { return FThmEntrys.IndexOfTag(tag, ifd) >= 0; }

    int32_t SearchBytes() const { return FSearchBytes; }
    void SetSearchBytes(int32_t value) { FSearchBytes = value < 0 ? 0 : value; }

    const TExifReadErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TExifReadErrorEvent handler) { FOnError = std::move(handler); }
    const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent handler) { FOnUpdate = std::move(handler); }

    // The error dispatch: OnError may suppress the error, else EExifError with the code's message.
    virtual void DoError(int32_t errCode);
    virtual void DoUpdate();
    // Called by a rational this engine owns from its destructor.
    virtual void RationalDestroyed(TExifRational* rational);

    // ---- what the read found ----
    TEntryItems& Entrys() { return FEntrys; }
    const TEntryItems& Entrys() const { return FEntrys; }
    TEntryItems& ThmEntrys() { return FThmEntrys; }
    const TEntryItems& ThmEntrys() const { return FThmEntrys; }
    uint16_t ByteOrder() const { return FByteOrder; }
    int64_t App1Position() const { return FApp1Position; }
    int64_t OffsetCardinalPoint() const { return FOffsetCardinalPoint; }
    int32_t JpegWidth() const { return FJpegWidth; }
    int32_t JpegHeight() const { return FJpegHeight; }
    TExifRational& RationalValue() { return *FRationalValue; }

    // ---- directory pointers ----
    uint32_t ExifIFDPointer() const;
    uint32_t GPSInfoIFDPointer() const;
    uint32_t InteroperabilityIFDPointer() const;
    uint32_t ThmExifIFDPointer() const;
    uint32_t ThmInteroperabilityIFDPointer() const;

protected:
    // ---- APP1 location ----
    // Position of the 0xFF of the first EXIF APP1 marker, or -1; the position is restored.
    int64_t FindApp1(TStream& stream);
    int64_t FindApp1InFile(const std::string& fileName);
    // Sets FJpegWidth and FJpegHeight from the start-of-frame header.
    void ReadJpegSize(TStream& stream);
    // From right after the APP1 marker to the first byte of the TIFF header.
    void SkipExifHeader(TStream& stream);

    // ---- the directory walk ----
    bool ReadExifBlock(TStream& stream);
    uint32_t ReadTiffHeader(TStream& stream);
    uint32_t ReadIFD(TStream& stream, TExifIFD ifd);
    void ReadThmIFD(TStream& stream, TExifIFD ifd);

    int64_t FApp1Position = 0;
    uint16_t FByteOrder = 0;
    TEntryItems FEntrys{this};
    std::string FImageFileName;
    int32_t FJpegHeight = 0;
    int32_t FJpegWidth = 0;
    int64_t FOffsetCardinalPoint = 0;
    TExifReadErrorEvent FOnError;
    TNotifyEvent FOnUpdate;
    std::unique_ptr<TExifRational> FRationalValue;
    int32_t FSearchBytes = 16;
    TEntryItems FThmEntrys{this};
    bool FDestroying = false;

private:
    uint32_t ReadDirectory(TStream& stream, TEntryItems& items, TExifIFD ifd);
};

}  // namespace tarvelo
