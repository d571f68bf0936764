#include "Graphics.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "JpegSegments.h"
#include "rtl/Translate.h"

namespace tarvelo {

EInvalidGraphic::EInvalidGraphic(const std::string& reason)
    : Exception(Substitute(Tr("rtl", "無効な画像です: %1"), {FromUtf8(reason)})) {}

namespace {

// The most bytes a decoder's whole-picture coefficient buffer may take for one component in a
// bounded decode: 2 bytes a pixel, so about 134 megapixels.
constexpr int64_t kMaxCoefficientBytes = int64_t{256} << 20;

// Whether libjpeg-turbo must hold the whole picture's coefficients to decode it, whatever the
// scale: progressive (and other multi-scan) pictures, whose first scan does not carry every
// component. Baseline single-scan pictures are decoded row by row.
bool NeedsWholePictureBuffer(const std::vector<uint8_t>& jpeg) {
    const TJpegWalk walk = WalkJpegSegments(jpeg);
    int components = 0;
    for (const TJpegSegment& segment : walk.segments) {
        const uint8_t marker = segment.code;
        if (marker < 0xC0 || marker > 0xCF || marker == 0xC4 || marker == 0xC8 || marker == 0xCC) continue;
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) return true;
        // The frame header: precision, height, width, then the number of components.
        if (segment.Body() + 5 < static_cast<int64_t>(jpeg.size()))
            components = jpeg[static_cast<size_t>(segment.Body() + 5)];
    }
    // The first scan's number of components, after its length.
    const int64_t scan = walk.scanAt;
    return walk.walked && scan + 4 < static_cast<int64_t>(jpeg.size()) &&
           jpeg[static_cast<size_t>(scan + 1)] == 0xDA && jpeg[static_cast<size_t>(scan + 4)] < components;
}

struct TjHandle {
    tjhandle h;
    explicit TjHandle(bool compress) : h(compress ? tjInitCompress() : tjInitDecompress()) {
        if (!h) throw EInvalidGraphic("libjpeg-turbo could not start");
    }
    ~TjHandle() { tjDestroy(h); }
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
};

std::string TjError(tjhandle h) {
    return tjGetErrorStr2(h);
}

}  // namespace

// Measures the JPEG at the stream's current position, which may lie inside a larger stream, and
// returns with that position restored. The length includes EOI. Two first bytes other than SOI
// give 0.
int64_t JpegDataLength(TStream& stream) {
    const int64_t start = stream.Position();
    const int64_t size = stream.Size();
    int64_t length = 0;
    try {
        uint8_t b[4];
        stream.ReadBuffer(b, 2);
        if (b[0] != 0xFF || b[1] != 0xD8) {
            stream.SetPosition(start);
            return 0;
        }
        while (true) {
            // A marker: 0xFF, any number of fill bytes 0xFF, the code. Anything else ends the data.
            if (stream.ReadByte() != 0xFF) {
                stream.Seek(-1, TSeekOrigin::soCurrent);
                break;
            }
            uint8_t code = stream.ReadByte();
            while (code == 0xFF) code = stream.ReadByte();
            if (code == 0xD9) break;                                       // EOI
            if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // no length
            stream.ReadBuffer(b, 2);
            const int length16 = (b[0] << 8) | b[1];
            if (length16 < 2) break;
            stream.Seek(length16 - 2, TSeekOrigin::soCurrent);
            if (code != 0xDA) continue;
            // Entropy-coded data up to the next marker that is not a stuffed zero or a restart.
            while (true) {
                if (stream.ReadByte() != 0xFF) continue;
                uint8_t next = stream.ReadByte();
                while (next == 0xFF) next = stream.ReadByte();
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) continue;
                // Back over the 0xFF and the code, so the outer loop reads the marker itself;
                // later scans are walked the same way.
                stream.Seek(-2, TSeekOrigin::soCurrent);
                break;
            }
        }
        length = stream.Position() - start;
    } catch (const EReadError&) {
        length = size - start;  // no EOI: everything to the end
    }
    stream.SetPosition(start);
    return length;
}

// ---- TJPEGImage ----

void TJPEGImage::LoadFromStream(TStream& stream) {
    const int64_t length = JpegDataLength(stream);
    if (length <= 0) throw EInvalidGraphic("no JPEG data");
    std::vector<uint8_t> data(static_cast<size_t>(length));
    stream.ReadBuffer(data.data(), length);
    // Set only after the read, so a read that throws leaves the former picture; a bad header
    // clears it in ReadHeader.
    FData = std::move(data);
    ReadHeader();
}

void TJPEGImage::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::Mode::fmOpenRead);
    LoadFromStream(file);
}

void TJPEGImage::ReadHeader() {
    TjHandle tj(false);
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.h, FData.data(), static_cast<unsigned long>(FData.size()), &width, &height,
                            &subsamp, &colorspace) != 0) {
        const std::string error = TjError(tj.h);
        // Emptied so that a later Decode throws instead of using data that has no valid header.
        FData.clear();
        FWidth = FHeight = 0;
        throw EInvalidGraphic(error);
    }
    FWidth = width;
    FHeight = height;
}

void TJPEGImage::SaveToStream(TStream& stream) const {
    stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

// Picks the scale, then decodes to RGB. Of 4000 by 3000 with 900 by 600 wanted, 1/8 gives 500 by
// 375, too small, and 1/4 gives 1000 by 750, which is taken. With maxPixels at 500000 that is
// 750000 and passed over, leaving 1/8 as the largest that fits. A maxPixels of 0 or less sets no
// limit.
TBitmap TJPEGImage::Decode(int minWidth, int minHeight, int64_t maxPixels) const {
    if (FData.empty()) throw EInvalidGraphic("empty picture");
    TjHandle tj(false);
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    auto smaller = [](tjscalingfactor a, tjscalingfactor b) { return a.num * b.denom < b.num * a.denom; };
    // Among the reducing factors whose result fits maxPixels: the smallest that keeps the wanted
    // size, else the largest.
    bool found = false, foundFitting = false;
    tjscalingfactor best{1, 1}, largest{0, 1};
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;  // never enlarge
        const int64_t pixels = int64_t{TJSCALED(FWidth, f)} * TJSCALED(FHeight, f);
        if (maxPixels > 0 && pixels > maxPixels) continue;
        if (!found || smaller(largest, f)) largest = f;
        found = true;
        // With no size wanted only the full size counts as fitting, or the smallest scale would
        // win.
        if (TJSCALED(FWidth, f) >= minWidth && TJSCALED(FHeight, f) >= minHeight &&
            (!foundFitting || smaller(f, best)) && (minWidth > 0 || minHeight > 0 || f.num == f.denom)) {
            best = f;
            foundFitting = true;
        }
    }
    if (!found) throw EInvalidGraphic("picture too large to decode");
    if (!foundFitting) best = largest;
    // Reducing does not reduce what a progressive picture's decode holds.
    if (maxPixels > 0 && int64_t{FWidth} * FHeight * 2 > kMaxCoefficientBytes &&
        NeedsWholePictureBuffer(FData))
        throw EInvalidGraphic("progressive picture too large to decode");
    TBitmap bitmap;
    bitmap.SetSizeUncleared(TJSCALED(FWidth, best), TJSCALED(FHeight, best));
    // Damaged data stops the decode at its first warning and fails: a truncated or corrupt
    // picture never has its missing rows made up (or a header's claimed size filled in full).
    if (tjDecompress2(tj.h, FData.data(), static_cast<unsigned long>(FData.size()), bitmap.Pixels(),
                      bitmap.Width(), 0, bitmap.Height(), TJPF_RGB,
                      TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING) != 0)
        throw EInvalidGraphic(TjError(tj.h));
    return bitmap;
}

void TJPEGImage::Assign(const TBitmap& bitmap) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) throw EInvalidGraphic("empty bitmap");
    TjHandle tj(true);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A null out has TurboJPEG allocate the buffer, which tjFree must release on both paths. Pitch
    // 0 means rows without padding.
    if (tjCompress2(tj.h, bitmap.Pixels(), bitmap.Width(), 0, bitmap.Height(), TJPF_RGB, &out, &size,
                    TJSAMP_420, FQuality, TJFLAG_ACCURATEDCT) != 0) {
        const std::string error = TjError(tj.h);
        tjFree(out);
        throw EInvalidGraphic(error);
    }
    // The former picture is replaced only once compressing has succeeded.
    FData.assign(out, out + size);
    tjFree(out);
    FWidth = bitmap.Width();
    FHeight = bitmap.Height();
}

// ---- TBitmap ----

void TBitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0) throw EInvalidGraphic("negative size");
    FWidth = width;
    FHeight = height;
    // The cast comes first so the product is counted in size_t; 3 bytes a pixel, all black.
    FPixels.assign(static_cast<size_t>(width) * height * 3, 0);
}

void TBitmap::SetSizeUncleared(int width, int height) {
    if (width < 0 || height < 0) throw EInvalidGraphic("negative size");
    FWidth = width;
    FHeight = height;
    // Emptied first, so that resize has no old pixels to copy when it reallocates.
    FPixels.clear();
    FPixels.resize(static_cast<size_t>(width) * height * 3);
}

void TBitmap::Assign(const TJPEGImage& jpeg) {
    *this = jpeg.Decode();
}

namespace {

// Weights of the source pixels each target pixel covers along one axis (box filter).
struct Span {
    // weights[k] belongs to source pixel first + k.
    int first;
    std::vector<float> weights;
};

// Needs a targetSize above 0. From 10 pixels to 4 the scale is 2.5: target 1 covers 2.5 to 5, so
// first is 2 and last 4, and the weights 0.5, 1 and 1 become 0.2, 0.4 and 0.4.
std::vector<Span> Spans(int sourceSize, int targetSize) {
    std::vector<Span> spans(static_cast<size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int t = 0; t < targetSize; ++t) {
        double a = t * scale, b = (t + 1) * scale;
        if (scale < 1) {
            // Enlarging: sample one source pixel's width around the centre.
            const double c = (t + 0.5) * scale;
            // From 2 pixels to 4, target 1 has its centre at 0.75 and samples 0.25 to 1.25: 0.75
            // of pixel 0 and 0.25 of pixel 1.
            a = std::max(0.0, c - 0.5), b = std::min<double>(sourceSize, c + 0.5);
        }
        const int first = static_cast<int>(std::floor(a));
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(b)) - 1);
        Span& s = spans[static_cast<size_t>(t)];
        s.first = first;
        double total = 0;
        for (int i = first; i <= last; ++i) {
            const double w = std::min<double>(b, i + 1) - std::max<double>(a, i);
            s.weights.push_back(static_cast<float>(std::max(0.0, w)));
            total += std::max(0.0, w);
        }
        // Weights adding up to 1 keep a flat colour unchanged, also at the edges, where the range
        // was cut.
        for (float& w : s.weights) w = static_cast<float>(w / total);
    }
    return spans;
}

}  // namespace

void TBitmap::StretchDraw(int width, int height, const TBitmap& source) {
    if (width <= 0 || height <= 0 || source.FWidth <= 0 || source.FHeight <= 0) return;
    // Growing goes through SetSize, which blackens what was there; otherwise pixels outside width
    // by height are kept.
    if (FWidth < width || FHeight < height) SetSize(std::max(FWidth, width), std::max(FHeight, height));
    const std::vector<Span> xs = Spans(source.FWidth, width), ys = Spans(source.FHeight, height);
    // Horizontal pass into floats, then vertical.
    std::vector<float> rows(static_cast<size_t>(source.FHeight) * width * 3);
    for (int y = 0; y < source.FHeight; ++y) {
        const uint8_t* in = source.Pixel(0, y);
        float* out = rows.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const Span& s = xs[static_cast<size_t>(x)];
            float r = 0, g = 0, b = 0;
            for (size_t k = 0; k < s.weights.size(); ++k) {
                const uint8_t* p = in + (s.first + static_cast<int>(k)) * 3;
                r += p[0] * s.weights[k], g += p[1] * s.weights[k], b += p[2] * s.weights[k];
            }
            out[x * 3] = r, out[x * 3 + 1] = g, out[x * 3 + 2] = b;
        }
    }
    for (int y = 0; y < height; ++y) {
        const Span& s = ys[static_cast<size_t>(y)];
        // Stepped by FWidth, as the bitmap may be wider than the drawn part.
        uint8_t* out = FPixels.data() + static_cast<size_t>(y) * FWidth * 3;
        for (int x = 0; x < width * 3; ++x) {
            float v = 0;
            for (size_t k = 0; k < s.weights.size(); ++k)
                v += rows[(static_cast<size_t>(s.first) + k) * width * 3 + x] * s.weights[k];
            out[x] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
}

}  // namespace tarvelo
