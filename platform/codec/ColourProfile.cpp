#include "ColourProfile.h"

#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <cmath>
#include <cstring>
#include <map>

#include "FileNames.h"
#include "graphics/JpegSegments.h"
#include "heif/HeifFile.h"
#include "rtl/Stream.h"

namespace tarvelo {

namespace {

// Random reads of a device, each checked against its size first: a length read from the file
// is never trusted to allocate.
class TReader {
  public:
    explicit TReader(QIODevice& device) : FDevice(device), FSize(device.size()) {}
    qint64 Size() const { return FSize; }
    // `count` bytes at `at`, or empty when they are not all in the file.
    QByteArray At(qint64 at, qint64 count) {
        // The sum `at + count` is never formed, so huge values cannot overflow. `count` is checked
        // first, which keeps `FSize - count` from going negative. In a file of 100 bytes, 20 bytes
        // at 80 pass and at 81 do not.
        if (at < 0 || count <= 0 || count > FSize || at > FSize - count || !FDevice.seek(at)) return {};
        QByteArray bytes = FDevice.read(count);
        return bytes.size() == count ? bytes : QByteArray();
    }

  private:
    QIODevice& FDevice;
    qint64 FSize;
};

uint32_t Big32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3];
}
uint32_t Little32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return (uint32_t{u[3]} << 24) | (uint32_t{u[2]} << 16) | (uint32_t{u[1]} << 8) | u[0];
}

TColourDescription Icc(QByteArray bytes) {
    TColourDescription d;
    // Parsers pass on failed reads and failed inflation as empty bytes; this turns them into
    // "nothing stated" instead of an empty profile.
    if (bytes.isEmpty()) return d;
    d.source = TColourDescription::TSource::Icc;
    d.icc = std::move(bytes);
    return d;
}

TColourDescription Srgb() {
    TColourDescription d;
    d.source = TColourDescription::TSource::Srgb;
    return d;
}

// sRGB's (and BT.709's) chromaticities.
constexpr double kD65[2] = {0.3127, 0.3290};
constexpr double kSrgbRed[2] = {0.64, 0.33};
constexpr double kSrgbGreen[2] = {0.30, 0.60};
constexpr double kSrgbBlue[2] = {0.15, 0.06};

bool Near(const double a[2], const double b[2]) {
    return std::abs(a[0] - b[0]) < 0.005 && std::abs(a[1] - b[1]) < 0.005;
}

// Chromaticities and a transfer; sRGB itself when they are sRGB's (within what files round to).
TColourDescription Primaries(const double white[2], const double red[2], const double green[2],
                             const double blue[2], TTransfer transfer, double gamma) {
    // A plain gamma near 2.2 counts as sRGB's curve. PNG's usual 45455 gives 100000 / 45455, about
    // 2.19998, and so ends as plain sRGB when the chromaticities match too.
    const bool srgbTransfer =
        transfer == TTransfer::Srgb || (transfer == TTransfer::Gamma && std::abs(gamma - 2.2) < 0.05);
    if (srgbTransfer && Near(white, kD65) && Near(red, kSrgbRed) && Near(green, kSrgbGreen) &&
        Near(blue, kSrgbBlue))
        return Srgb();
    TColourDescription d;
    d.source = TColourDescription::TSource::Primaries;
    for (int i = 0; i < 2; ++i) {
        d.white[i] = white[i];
        d.red[i] = red[i];
        d.green[i] = green[i];
        d.blue[i] = blue[i];
    }
    d.transfer = transfer;
    d.gamma = gamma;
    return d;
}

// ---- JPEG: APP2 "ICC_PROFILE\0", sequence number, count, a part of the profile ----

TColourDescription FromJpeg(TReader& r) {
    std::map<int, QByteArray> chunks;
    int count = 0;
    qint64 total = 0;
    const TJpegWalk walk = WalkJpegSegments([&r](int64_t offset, uint8_t* out, int64_t want) -> int64_t {
        const qint64 n = std::min<qint64>(want, r.Size() - offset);
        const QByteArray bytes = r.At(offset, n);
        std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
        return bytes.size();
    });
    for (const TJpegSegment& segment : walk.segments) {
        const int size = static_cast<int>(segment.length);
        if (segment.code != 0xE2 || size < 16) continue;
        const QByteArray head = r.At(segment.Body(), 14);
        if (head.size() == 14 && std::memcmp(head.constData(), "ICC_PROFILE\0", 12) == 0) {
            const int sequence = uchar(head[12]);
            const int of = uchar(head[13]);
            total += size - 16;
            if (sequence == 0 || of == 0 || sequence > of || (count != 0 && of != count) ||
                chunks.count(sequence) || total > kMaxProfileBytes)
                return {};  // a damaged set
            count = of;
            QByteArray part = r.At(segment.Body() + 14, size - 16);
            if (part.size() != size - 16) return {};
            chunks.emplace(sequence, std::move(part));
        }
    }
    if (chunks.empty() || static_cast<int>(chunks.size()) != count) return {};
    QByteArray profile;
    profile.reserve(total);
    for (const auto& [sequence, part] : chunks) profile += part;
    return Icc(std::move(profile));
}

// ---- PNG: chunks before the pixels ----

constexpr int kMaxChunks = 10000;

// A zlib stream inflated, within kMaxProfileBytes; empty when damaged or larger.
QByteArray Inflate(const char* data, qint64 size) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    // zlib's count is narrower than `size`; the caller has already held the chunk to
    // kMaxProfileBytes.
    z.avail_in = static_cast<uInt>(size);
    QByteArray out;
    int result = Z_OK;
    while (result == Z_OK) {
        const qint64 had = out.size();
        // Leaving here keeps `result` at Z_OK, so a stream that has not ended within the limit
        // comes back empty, not cut short.
        if (had >= kMaxProfileBytes) break;
        // The buffer starts at 4096 bytes and then doubles (8192, 16384 and so on), with the last
        // step cut to the limit.
        const qint64 grow = std::min<qint64>(std::max<qint64>(had, 4096), kMaxProfileBytes - had);
        out.resize(had + grow);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        z.avail_out = static_cast<uInt>(grow);
        result = inflate(&z, Z_NO_FLUSH);
        // Cut to what was really written, since the next round takes the size as its write
        // position.
        out.resize(had + grow - z.avail_out);
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;  // the input ended early
    }
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : QByteArray();
}

// An embedded profile wins at once, then an sRGB chunk, then chromaticities and gamma. The last
// three are only noted during the walk, because a profile may still follow them.
TColourDescription FromPng(TReader& r) {
    qint64 at = 8;
    bool named = false;  // sRGB chunk
    bool chromaticities = false;
    bool gamma = false;
    double white[2], red[2], green[2], blue[2];
    double exponent = 2.2;
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        const QByteArray head = r.At(at, 8);
        if (head.size() < 8) break;
        const qint64 length = Big32(head.constData());
        const QByteArray type = head.mid(4, 4);
        if (length > 0x7FFFFFFF || type == "IDAT" || type == "IEND") break;
        if (type == "iCCP") {
            if (length > kMaxProfileBytes) return {};
            const QByteArray data = r.At(at + 8, length);
            // A name of 1 to 79 bytes, its terminator, the compression method (0: zlib).
            const qsizetype end = data.indexOf('\0');
            if (end < 1 || end > 79 || end + 2 > data.size() || data[end + 1] != 0) return {};
            return Icc(Inflate(data.constData() + end + 2, data.size() - end - 2));
        }
        if (type == "sRGB" && length == 1) named = true;
        if (type == "cHRM" && length == 32) {
            const QByteArray d = r.At(at + 8, 32);
            if (d.size() == 32) {
                double* points[] = {&white[0], &white[1], &red[0],  &red[1],
                                    &green[0], &green[1], &blue[0], &blue[1]};
                // The file stores each coordinate times 100000, x before y, in the order white,
                // red, green, blue: 31270 becomes 0.3127.
                for (int i = 0; i < 8; ++i) *points[i] = Big32(d.constData() + 4 * i) / 100000.0;
                chromaticities = true;
            }
        }
        if (type == "gAMA" && length == 4) {
            const QByteArray d = r.At(at + 8, 4);
            const uint32_t g = d.size() == 4 ? Big32(d.constData()) : 0;
            // The file's encoding exponent times 100000; decoding is its inverse.
            if (g >= 1000 && g <= 1000000) {
                // 45455 gives about 2.2. The range above bounds the exponent to between 0.1 and
                // 100 and keeps out the zero that stands for a failed read.
                exponent = 100000.0 / g;
                gamma = true;
            }
        }
        // The 12 bytes are the length, the type and the checksum, four each; the checksum is not
        // verified.
        at += 12 + length;
    }
    if (named) return Srgb();
    if (!chromaticities && !gamma) return {};
    if (chromaticities) {
        // Chromaticities that cannot be primaries (zero y, outside the diagram) say nothing.
        for (const double* p : {white, red, green, blue})
            if (p[0] <= 0 || p[1] <= 0 || p[0] + p[1] > 1.001) return {};
    } else {
        // A gamma without chromaticities is taken with sRGB's: a stored 100000 means linear light
        // in sRGB's primaries.
        std::memcpy(white, kD65, sizeof white);
        std::memcpy(red, kSrgbRed, sizeof red);
        std::memcpy(green, kSrgbGreen, sizeof green);
        std::memcpy(blue, kSrgbBlue, sizeof blue);
    }
    // Chromaticities without a gamma get sRGB's curve; `exponent` then keeps its 2.2.
    return Primaries(white, red, green, blue, gamma ? TTransfer::Gamma : TTransfer::Srgb, exponent);
}

// ---- WebP: RIFF chunks; ICCP comes before the pixels ----

TColourDescription FromWebp(TReader& r) {
    qint64 at = 12;
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        const QByteArray head = r.At(at, 8);
        if (head.size() < 8) break;
        const qint64 length = Little32(head.constData() + 4);
        const QByteArray type = head.left(4);
        if (type == "ICCP")
            return length <= kMaxProfileBytes ? Icc(r.At(at + 8, length)) : TColourDescription{};
        if (type == "VP8 " || type == "VP8L" || type == "ANIM" || type == "ALPH") break;
        // Chunks are padded to an even length that the stored one leaves out: a length of 5 moves
        // on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return {};
}

// ---- TIFF: tag 34675 (InterColorProfile) of the first directory ----

TColourDescription FromTiff(TReader& r, bool big) {
    // Both readers below follow the byte order the file's first bytes declared; each number in the
    // directory must go through them.
    const auto u16 = [big](const char* p) {
        const auto* u = reinterpret_cast<const uchar*>(p);
        return static_cast<uint32_t>(big ? (u[0] << 8) | u[1] : (u[1] << 8) | u[0]);
    };
    const auto u32 = [big](const char* p) { return big ? Big32(p) : Little32(p); };
    const QByteArray header = r.At(0, 8);
    if (header.size() < 8 || u16(header.constData() + 2) != 42) return {};
    const qint64 ifd = u32(header.constData() + 4);
    const QByteArray countBytes = r.At(ifd, 2);
    if (countBytes.size() < 2) return {};
    const uint32_t count = u16(countBytes.constData());
    // The directory is read whole, at most 65535 * 12 = 786420 bytes. If it is cut off, `entries`
    // is empty and the loop does not run.
    const QByteArray entries = r.At(ifd + 2, qint64{count} * 12);
    for (uint32_t i = 0; i < count && !entries.isEmpty(); ++i) {
        // An entry is tag (2 bytes), type (2), count (4) and value or offset (4), hence the steps
        // of 2, 4 and 8.
        const char* e = entries.constData() + 12 * i;
        if (u16(e) != 34675) continue;
        const uint32_t type = u16(e + 2);
        const qint64 length = u32(e + 4);
        // UNDEFINED or BYTE; a profile is never four bytes or fewer, so it is never inline.
        if ((type != 7 && type != 1) || length <= 4 || length > kMaxProfileBytes) return {};
        return Icc(r.At(u32(e + 8), length));
    }
    return {};
}

// ---- HEIF and AVIF, through libheif ----

TColourDescription FromHeifStream(TStream& stream) {
    THeifColour colour;
    if (!HeifColourOf(stream, colour, static_cast<size_t>(kMaxProfileBytes))) return {};
    // When a file has both a profile and coded colour values, the profile wins.
    if (!colour.icc.empty())
        return Icc(QByteArray(reinterpret_cast<const char*>(colour.icc.data()),
                              static_cast<qsizetype>(colour.icc.size())));
    return NclxDescription(colour.primaries, colour.transfer, colour.white, colour.red, colour.green,
                           colour.blue);
}

TColourDescription FromHeif(QIODevice& device) {
    try {
        if (auto* file = qobject_cast<QFile*>(&device)) {
            TFileStream stream(NativeFileName(file->fileName()), TFileStream::Mode::fmOpenRead);
            return FromHeifStream(stream);
        }
        if (!device.seek(0)) return {};
        const QByteArray all = device.readAll();
        TMemoryStream stream(std::vector<uint8_t>(all.begin(), all.end()));
        return FromHeifStream(stream);
    } catch (...) {
        return {};
    }
}

}  // namespace

// Descriptions with equal keys can share work. A picture that states nothing has the same key as
// sRGB. Numbers are written with six significant digits, so smaller differences vanish.
QByteArray TColourDescription::Key() const {
    switch (source) {
        case TSource::None:
        case TSource::Srgb:
            return "srgb";
        case TSource::Icc:
            return "icc:" + icc;
        case TSource::Primaries:
            return QByteArray("xy:") + QByteArray::number(white[0]) + ',' + QByteArray::number(white[1]) +
                   ',' + QByteArray::number(red[0]) + ',' + QByteArray::number(red[1]) + ',' +
                   QByteArray::number(green[0]) + ',' + QByteArray::number(green[1]) + ',' +
                   QByteArray::number(blue[0]) + ',' + QByteArray::number(blue[1]) + ':' +
                   QByteArray::number(static_cast<int>(transfer)) + ',' + QByteArray::number(gamma);
    }
    return "srgb";
}

TColourDescription ReadColourDescription(QIODevice& device) {
    // The parsers jump about in the file, which a sequential device cannot do. The device's
    // position is not restored afterwards.
    if (!device.isOpen() || device.isSequential()) return {};
    TReader r(device);
    const QByteArray head = r.At(0, std::min<qint64>(r.Size(), 64));
    // The WebP test needs bytes 8 to 11, so anything shorter than 12 is refused.
    if (head.size() < 12) return {};
    const auto* u = reinterpret_cast<const uchar*>(head.constData());
    if (u[0] == 0xFF && u[1] == 0xD8) return FromJpeg(r);
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return FromPng(r);
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return FromWebp(r);
    if (head.startsWith("II*")) return FromTiff(r, false);
    if (head.startsWith("MM\0*")) return FromTiff(r, true);
    if (HeifBrandOf(u, static_cast<size_t>(head.size())) != THeifBrand::None) return FromHeif(device);
    return {};
}

TColourDescription ReadColourDescription(const QString& fileName) {
    TNamedFile file;
    if (!file.OpenToRead(fileName)) return {};
    return ReadColourDescription(file);
}

TColourDescription ColourDescriptionOf(const QByteArray& bytes) {
    // QBuffer wants a pointer to a non-const array. The copy shares its data with the original, so
    // no bytes are duplicated.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    return ReadColourDescription(buffer);
}

TColourDescription NclxDescription(int primaries, int transfer, const float white[2], const float red[2],
                                   const float green[2], const float blue[2]) {
    double w[2], r[2], g[2], b[2];
    // 2 means unspecified and 0 is reserved. All four points must also be plausible: one bad point
    // makes all of them sRGB's, never a mixture.
    bool given = primaries != 2 && primaries != 0;
    for (const float* p : {white, red, green, blue})
        given = given && p[0] > 0 && p[1] > 0 && p[0] + p[1] <= 1.001f;
    for (int i = 0; i < 2; ++i) {
        w[i] = given ? white[i] : kD65[i];
        r[i] = given ? red[i] : kSrgbRed[i];
        g[i] = given ? green[i] : kSrgbGreen[i];
        b[i] = given ? blue[i] : kSrgbBlue[i];
    }
    TTransfer t = TTransfer::Srgb;
    double gamma = 2.2;
    switch (transfer) {
        case 8:
            t = TTransfer::Linear;
            break;
        case 4:
            t = TTransfer::Gamma;
            gamma = 2.2;
            break;
        case 5:
            t = TTransfer::Gamma;
            gamma = 2.8;
            break;
        case 16:
            t = TTransfer::Pq;
            break;
        case 18:
            t = TTransfer::Hlg;
            break;
        // BT.709's and BT.2020's camera curves (1, 6, 14, 15) are shown as displays show such
        // video and as other viewers show such pictures: with sRGB's curve, as is 13 (sRGB).
        default:
            t = TTransfer::Srgb;
            break;
    }
    // With sRGB's points, the default curve and gamma 2.2 both end as plain sRGB, while transfer 5
    // with its 2.8 stays a description of its own.
    return Primaries(w, r, g, b, t, gamma);
}

TColourDescription AdobeRgbDescription() {
    constexpr double red[2] = {0.64, 0.33};
    constexpr double green[2] = {0.21, 0.71};
    constexpr double blue[2] = {0.15, 0.06};
    // 563 / 256 is 2.19921875, which Primaries accepts as sRGB's curve. The green point, 0.09 from
    // sRGB's in x, is what keeps this from becoming plain sRGB.
    return Primaries(kD65, red, green, blue, TTransfer::Gamma, 563.0 / 256.0);
}

}  // namespace tarvelo
