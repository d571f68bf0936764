#include "PictureFile.h"

#include <cstring>
#include <vector>

#include "exif/EntryItem.h"
#include "exif/ExifInfo.h"
#include "exif/IptcIim.h"
#include "exif/RawContainers.h"
#include "heif/HeifFile.h"
#include "rtl/Stream.h"

namespace tarvelo {

namespace {

// Bytes 10 01 00 00 (hex) give 0x110, that is 272. Each byte is widened before its shift, so the
// top one cannot overflow a signed int.
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The payload of a WebP file's "EXIF" chunk (from the TIFF header on), walking the RIFF chunks
// from the stream's position; false when there is none.
bool WebpExifChunk(TStream& stream, std::vector<uint8_t>& tiff) {
    const int64_t start = stream.Position();
    uint8_t header[12];
    if (stream.Read(header, 12) != 12) return false;
    // The RIFF size counts from byte 8: a size of 100 at position 0 ends the walk at 108. The
    // stream's own size caps it when the header claims more.
    const int64_t end = std::min<int64_t>(stream.Size(), start + 8 + LittleEndian32(header + 4));
    for (int64_t at = start + 12; at + 8 <= end;) {
        uint8_t chunk[8];
        stream.SetPosition(at);
        if (stream.Read(chunk, 8) != 8) return false;
        const int64_t size = LittleEndian32(chunk + 4);
        if (std::memcmp(chunk, "EXIF", 4) == 0) {
            // Compared with the bytes left before the resize, so a false size cannot cause an
            // allocation of up to 4 GiB.
            if (size > end - at - 8) return false;
            tiff.resize(static_cast<size_t>(size));
            if (stream.Read(tiff.data(), size) != size) return false;
            // Some writers put the JPEG segment's "Exif\0\0" before the TIFF header.
            if (tiff.size() >= 6 && std::memcmp(tiff.data(), "Exif\0\0", 6) == 0)
                tiff.erase(tiff.begin(), tiff.begin() + 6);
            return true;
        }
        // A chunk at 12 with 5 bytes of data is followed by one at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    return false;
}

}  // namespace

TPictureKind PictureKindByContent(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::Mode::fmOpenRead);
    return PictureKindByContent(file);
}

TPictureKind PictureKindByContent(TStream& stream) {
    unsigned char b[64] = {};
    const int64_t start = stream.Position();
    const int64_t n = stream.Read(b, sizeof b);
    // Put back so that the caller can read the picture from the same place.
    stream.Seek(start, TSeekOrigin::soBeginning);
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return TPictureKind::Jpeg;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
        return TPictureKind::Gif;
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1A\n", 8) == 0) return TPictureKind::Png;
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
        return TPictureKind::Webp;
    // Must come before the TIFF test: many raw formats are built on TIFF and begin with the same
    // four bytes, so they would be taken for plain TIFF. A negative count becomes 0 before the
    // cast to size_t.
    if (RawContainerOf(b, static_cast<size_t>(std::max<int64_t>(n, 0))) != TRawContainer::None)
        return TPictureKind::Raw;
    if (n >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0))
        return TPictureKind::Tiff;
    switch (HeifBrandOf(b, static_cast<size_t>(std::max<int64_t>(n, 0)))) {
        case THeifBrand::Heif:
            return TPictureKind::Heif;
        case THeifBrand::Avif:
            return TPictureKind::Avif;
        case THeifBrand::None:
            break;
    }
    // Two letters are a weak signature, so this is tried only after the longer ones.
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') return TPictureKind::Bmp;
    if (n >= 4 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0) return TPictureKind::Ico;
    return TPictureKind::None;
}

// False means that no block was found; errors while reading pass through as exceptions.
bool ReadPictureExif(TStream& stream, TExifInfo& info) {
    std::vector<uint8_t> tiff;
    switch (PictureKindByContent(stream)) {
        case TPictureKind::Tiff:
            info.ReadTiffData(stream);
            return true;
        case TPictureKind::Webp: {
            const int64_t start = stream.Position();
            const bool found = WebpExifChunk(stream, tiff);
            stream.SetPosition(start);
            if (!found) return false;
            break;
        }
        case TPictureKind::Raw: {
            uint8_t head[64] = {};
            const int64_t start = stream.Position();
            // The kind says only that the file is raw, so the head is read again to learn which
            // container it is.
            const int64_t n = stream.Read(head, sizeof head);
            stream.SetPosition(start);
            return ReadRawExif(stream, info,
                               RawContainerOf(head, static_cast<size_t>(std::max<int64_t>(n, 0))));
        }
        case TPictureKind::Heif:
        case TPictureKind::Avif:
            if (!HeifExifBlock(stream, tiff)) return false;
            break;
        default:
            if (!info.IsExif(stream)) return false;
            info.ReadExifData(stream);
            return true;
    }
    // Offsets in a TIFF block count from its header, so the copied block gets a stream of its own
    // that starts there.
    TMemoryStream block(std::move(tiff));
    info.ReadTiffData(block);
    return true;
}

bool ReadPictureExifQuietly(TStream& stream, TExifInfo& info) {
    // Replaces the handler `info` had. The new one captures nothing, so it may stay set after this
    // call.
    info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
    try {
        return ReadPictureExif(stream, info);
    } catch (const std::exception&) {
        return false;
    }
}

bool IsAdobeRgbByExif(const std::string& fileName) {
    try {
        TExifInfo info;
        TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
        // EXIF has no colour space value for Adobe RGB: 0xFFFF only says uncalibrated, and the
        // index R03 settles it.
        return ReadPictureExifQuietly(stream, info) && info.ColorSpace() == 0xFFFF &&
               info.InteroperabilityIndex() == u"R03";
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<double> DateTakenOf(const std::string& fileName) {
    try {
        TExifInfo info;
        TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
        if (!ReadPictureExifQuietly(stream, info)) return std::nullopt;
        // The time of taking comes before the time of digitizing. Both texts are fetched before
        // the loop starts, so an error in fetching either ends in the outer handler, while one
        // that fails to convert only moves on.
        for (const String& text : {info.DateTimeOriginalText(), info.DateTimeDigitizedText()}) {
            try {
                return ExifTextToDateTime(text);
            } catch (const std::exception&) {
                // An empty or placeholder date: the next one.
            }
        }
    } catch (const std::exception&) {
        // Not readable: no date.
    }
    return std::nullopt;
}

std::vector<uint8_t> PictureIptcBytes(TStream& stream, const TExifInfo* exif, std::vector<uint8_t>* digest) {
    if (digest) digest->clear();
    stream.SetPosition(0);
    if (PictureKindByContent(stream) == TPictureKind::Jpeg) {
        stream.SetPosition(0);
        return JpegIptcBytes(stream, digest);
    }
    if (exif)
        if (const TEntryItem* e = exif->Entrys().Find(0x83bb, eiTIFF)) {
            const std::string bytes = EntryBytes(*e);
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        }
    return {};
}

}  // namespace tarvelo
