#include "RawFile.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tarvelo {

namespace {

using TMadeImage = std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)>;

// A LibRaw object that says nothing (its default data-error handler writes to stderr) and keeps
// to the memory limit.
std::unique_ptr<LibRaw> Open(const std::string& fileName) {
    // Null covers both a file LibRaw cannot open and a size outside the limits, so callers make
    // one test. Handler and memory limit are set before open_file so that they already hold while
    // the headers are parsed.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler([](void*, const char*, const int) {}, nullptr);
    raw->imgdata.params.max_raw_memory_mb = kRawMemoryMB;
    if (raw->open_file(fileName.c_str()) != LIBRAW_SUCCESS) return nullptr;
    const auto& s = raw->imgdata.sizes;
    // The product is taken in 64 bits. The bound is 400 << 20 = 419430400: a 20000 x 20000 sensor
    // passes, 24000 x 18000 (432000000) is refused.
    if (s.raw_width == 0 || s.raw_height == 0 || int64_t{s.raw_width} * s.raw_height > kMostRawPixels)
        return nullptr;
    return raw;
}

// A JPEG stream that is there whole: its start of image first and its end of image last (after
// the zero or 0xFF bytes some cameras pad it with).
bool JpegWhole(const std::vector<uint8_t>& b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t end = b.size();
    while (end > 2 && (b[end - 1] == 0 || b[end - 1] == 0xFF) && !(b[end - 2] == 0xFF && b[end - 1] == 0xD9))
        --end;
    return end >= 4 && b[end - 2] == 0xFF && b[end - 1] == 0xD9;
}

// The size a JPEG's frame header gives; empty when none is found in its first 64 KiB.
std::pair<int, int> JpegSize(const std::vector<uint8_t>& b) {
    for (size_t i = 2; i + 9 < b.size() && i < (size_t{64} << 10);) {
        if (b[i] != 0xFF) return {};
        const uint8_t marker = b[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const size_t length = size_t{b[i + 2]} << 8 | b[i + 3];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {b[i + 7] << 8 | b[i + 8], b[i + 5] << 8 | b[i + 6]};
        i += 2 + length;
    }
    return {};
}

// The JPEG pictures a TIFF-shaped RAW file (DNG, NEF, CR2, ARW, ORF, RW2, PEF ...) holds in its
// directories, as their offsets and lengths: each directory's JPEGInterchangeFormat, and a strip
// that is a JPEG; IFD0's chain, its SubIFDs and the Exif directory, bounded. Read from the file
// itself, so that a file cut short still gives what lies before the cut.
struct TPlace {
    uint64_t offset, length;
};
// `flip`: IFD0's Orientation as LibRaw says it (0, 3, 5, 6), for a file LibRaw cannot open.
std::vector<TPlace> JpegPlaces(std::FILE* f, uint64_t size, int& flip) {
    std::vector<TPlace> places;
    uint8_t head[8];
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8) return places;
    const bool little = head[0] == 'I' && head[1] == 'I';
    if (!little && !(head[0] == 'M' && head[1] == 'M')) return places;
    const auto u16 = [&](const uint8_t* p) { return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; };
    const auto u32 = [&](const uint8_t* p) {
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                      : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    std::vector<uint32_t> todo = {u32(head + 4)};
    std::vector<uint32_t> seen;
    while (!todo.empty() && seen.size() < 32) {
        const uint32_t at = todo.back();
        todo.pop_back();
        if (at < 8 || at + 2 > size || std::find(seen.begin(), seen.end(), at) != seen.end()) continue;
        seen.push_back(at);
        uint8_t count[2];
        if (std::fseek(f, long(at), SEEK_SET) != 0 || std::fread(count, 1, 2, f) != 2) continue;
        const int n = std::min(u16(count), 512);
        std::vector<uint8_t> entries(size_t(n) * 12 + 4);
        const size_t got = std::fread(entries.data(), 1, entries.size(), f);
        uint64_t jpeg = 0, jpegLength = 0, strip = 0, stripLength = 0;
        int compression = 0, strips = 0;
        for (int i = 0; i < n && size_t(i) * 12 + 12 <= got; ++i) {
            const uint8_t* e = entries.data() + size_t(i) * 12;
            const int tag = u16(e), type = u16(e + 2);
            const uint32_t values = u32(e + 4);
            const uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
            switch (tag) {
                case 0x0103:
                    compression = int(value);
                    break;
                case 0x0112:
                    if (seen.size() == 1) flip = value == 3 ? 3 : value == 6 ? 6 : value == 8 ? 5 : 0;
                    break;
                case 0x0111:
                    strip = value;
                    strips = int(values);
                    break;
                case 0x0117:
                    stripLength = value;
                    break;
                case 0x0201:
                    jpeg = value;
                    break;
                case 0x0202:
                    jpegLength = value;
                    break;
                case 0x014a:  // SubIFDs: one inline, or a list elsewhere
                    if (values == 1) {
                        todo.push_back(value);
                    } else if (values > 1 && values <= 16 && type == 4) {
                        uint8_t list[64];
                        const long back = std::ftell(f);
                        if (std::fseek(f, long(value), SEEK_SET) == 0 &&
                            std::fread(list, 4, values, f) == values)
                            for (uint32_t k = 0; k < values; ++k) todo.push_back(u32(list + 4 * k));
                        std::fseek(f, back, SEEK_SET);
                    }
                    break;
                case 0x8769:
                    todo.push_back(value);
                    break;
                default:
                    break;
            }
        }
        if (jpeg && jpegLength) places.push_back({jpeg, jpegLength});
        if (strips == 1 && strip && stripLength && (compression == 6 || compression == 7))
            places.push_back({strip, stripLength});
        if (got >= size_t(n) * 12 + 4) todo.push_back(u32(entries.data() + size_t(n) * 12));
    }
    return places;
}

// The largest JPEG the file holds whole, by its own look at the directories; none when there is
// none. `flip` as LibRaw says it where it could open the file, else -1 (IFD0's is taken).
std::optional<TRawPreview> LargestWholeJpeg(const std::string& fileName, int flip, int rawWidth,
                                            int rawHeight) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
    const long end = std::ftell(f.get());
    if (end <= 0) return std::nullopt;
    const uint64_t size = uint64_t(end);
    std::optional<TRawPreview> best;
    int stated = 0;
    const std::vector<TPlace> places = JpegPlaces(f.get(), size, stated);
    if (flip < 0) flip = stated;
    for (const TPlace& p : places) {
        if (p.offset + p.length > size || p.length > uint64_t(kMostPreviewBytes)) continue;  // cut off
        TRawPreview preview;
        preview.bytes.resize(size_t(p.length));
        if (std::fseek(f.get(), long(p.offset), SEEK_SET) != 0 ||
            std::fread(preview.bytes.data(), 1, preview.bytes.size(), f.get()) != preview.bytes.size() ||
            !JpegWhole(preview.bytes))
            continue;
        const auto [w, h] = JpegSize(preview.bytes);
        if (w <= 0 || h <= 0 || (best && int64_t{w} * h <= int64_t{best->width} * best->height)) continue;
        preview.jpeg = true;
        preview.width = w;
        preview.height = h;
        preview.flip = flip;
        preview.rawWidth = rawWidth;
        preview.rawHeight = rawHeight;
        best = std::move(preview);
    }
    return best;
}

}  // namespace

std::optional<TRawPreview> ReadEmbeddedJpeg(const std::string& fileName) {
    return LargestWholeJpeg(fileName, -1, 0, 0);
}

const std::vector<std::string>& RawExtensions() {
    static const std::vector<std::string> extensions = {
        ".3fr", ".arw", ".cr2", ".cr3", ".crw", ".dcr", ".dng", ".erf", ".iiq",
        ".k25", ".kdc", ".mef", ".mos", ".mrw", ".nef", ".nrw", ".orf", ".pef",
        ".raf", ".raw", ".rw2", ".rwl", ".sr2", ".srf", ".srw", ".x3f"};
    return extensions;
}

bool IsRawFileName(const std::string& name) {
    // Searching for a slash too keeps a dot in a directory name from counting: "shots.cr2/readme"
    // stops at the slash and is no RAW name.
    const size_t dot = name.find_last_of("./");
    if (dot == std::string::npos || name[dot] != '.') return false;
    std::string ext = name.substr(dot);
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can give for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto& all = RawExtensions();
    return std::find(all.begin(), all.end(), ext) != all.end();
}

std::optional<TRawPreview> ReadRawPreview(const std::string& fileName) {
    try {
        std::unique_ptr<LibRaw> raw = Open(fileName);
        // LibRaw gives the largest preview; where it cannot be read, or it is cut short, the
        // largest that is whole (a smaller preview, the thumbnail) serves.
        const auto fallback = [&] {
            return raw ? LargestWholeJpeg(fileName, raw->imgdata.sizes.flip, raw->imgdata.sizes.width,
                                          raw->imgdata.sizes.height)
                       : LargestWholeJpeg(fileName, -1, 0, 0);
        };
        if (!raw) return fallback();
        const libraw_thumbnail_t& t = raw->imgdata.thumbnail;
        if (t.tlength == 0 || t.tlength > kMostPreviewBytes) return fallback();
        if (raw->unpack_thumb() != LIBRAW_SUCCESS) return fallback();
        int error = 0;
        libraw_processed_image_t* made = raw->dcraw_make_mem_thumb(&error);
        if (!made) return fallback();
        TMadeImage image(made, LibRaw::dcraw_clear_mem);
        TRawPreview preview;
        preview.flip = raw->imgdata.sizes.flip;
        preview.rawWidth = raw->imgdata.sizes.width;
        preview.rawHeight = raw->imgdata.sizes.height;
        preview.width = made->width;
        preview.height = made->height;
        if (made->type == LIBRAW_IMAGE_JPEG) {
            preview.jpeg = true;
            preview.bytes.assign(made->data, made->data + made->data_size);
            if (!JpegWhole(preview.bytes)) return fallback();
        } else if (made->type == LIBRAW_IMAGE_BITMAP && made->colors == 3 && made->bits == 8 &&
                   made->data_size >= size_t(made->width) * made->height * 3) {
            preview.bytes.assign(made->data, made->data + size_t(made->width) * made->height * 3);
        } else {
            return std::nullopt;
        }
        return preview;
    } catch (const std::exception&) {
        // LibRaw throws std::bad_alloc past its limit; any failure is no preview.
        return std::nullopt;
    }
}

std::optional<TExposure> MeasureRaw(const std::string& fileName, TRawClipMap* map) {
    try {
        std::unique_ptr<LibRaw> raw = Open(fileName);
        if (!raw || raw->unpack() != LIBRAW_SUCCESS) return std::nullopt;
        const auto& rd = raw->imgdata.rawdata;
        const auto& s = raw->imgdata.sizes;
        if (!rd.raw_image || raw->imgdata.idata.filters == 0 || s.width < 2 || s.height < 2)
            return std::nullopt;
        const libraw_colordata_t& c = rd.color;
        const unsigned white = c.maximum;
        if (white == 0) return std::nullopt;
        const size_t pitch = s.raw_pitch / 2;
        // Each channel's black: the common level, its own, and a pattern's where one is given.
        const auto black = [&](int row, int col, int channel) {
            unsigned b = c.black + c.cblack[channel & 3];
            if (c.cblack[4] && c.cblack[5] && c.cblack[4] * c.cblack[5] <= 4096 - 6)
                b += c.cblack[6 + (row % c.cblack[4]) * c.cblack[5] + col % c.cblack[5]];
            return b;
        };
        // The scale of 1-254 between black and white, by a table of the gamma per 1/4096.
        std::array<uint8_t, 4097> gamma{};
        for (int i = 0; i <= 4096; ++i)
            gamma[static_cast<size_t>(i)] =
                static_cast<uint8_t>(std::clamp(1.0 + 253.0 * std::pow(i / 4096.0, 1 / 2.2), 1.0, 254.0));
        const auto scaled = [&](unsigned v, unsigned b) -> uint8_t {
            if (v >= white) return 255;
            if (v <= b || white <= b) return 0;
            return gamma[static_cast<size_t>(uint64_t{v - b} * 4096 / (white - b))];
        };
        TExposure e;
        e.source = "RAW";
        if (map) {
            map->width = s.width / 2;
            map->height = s.height / 2;
            map->flip = s.flip;
            map->cells.assign(size_t(map->width) * map->height, 0);
        }
        for (int row = 0; row + 1 < s.height; row += 2) {
            for (int col = 0; col + 1 < s.width; col += 2) {
                // The cell's sites by their colour: 0 red, 1 and 3 green, 2 blue.
                int value[4] = {-1, -1, -1, -1};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int r = row + dy, q = col + dx;
                        const int channel = raw->COLOR(r, q);
                        if (channel < 0 || channel > 3) continue;
                        const unsigned v = rd.raw_image[static_cast<size_t>(r + s.top_margin) * pitch +
                                                        static_cast<size_t>(q + s.left_margin)];
                        const int out = scaled(v, black(r, q, channel));
                        int& at = value[channel == 3 ? 1 : channel];
                        // Of two greens, the one nearer either end: a clipped site is not
                        // averaged away.
                        if (at < 0 || out == 255 || (out == 0 && at != 255)) at = out;
                    }
                // An X-Trans cell may lack a colour: it takes the green's.
                const int g = value[1] < 0 ? 0 : value[1];
                const auto r = static_cast<uint8_t>(value[0] < 0 ? g : value[0]);
                const auto b = static_cast<uint8_t>(value[2] < 0 ? g : value[2]);
                e.Add(r, static_cast<uint8_t>(g), b);
                if (map) {
                    const uint8_t cell = r == 255 || g == 255 || b == 255 ? TRawClipMap::kClippedOver
                                         : r == 0 && g == 0 && b == 0     ? TRawClipMap::kClippedUnder
                                                                          : 0;
                    if (cell) map->cells[size_t(row / 2) * map->width + size_t(col / 2)] = cell;
                }
            }
        }
        return e;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<TRawPixels> DevelopRaw(const std::string& fileName, bool half) {
    try {
        std::unique_ptr<LibRaw> raw = Open(fileName);
        if (!raw) return std::nullopt;
        // The whole picture's size, before developing at half size halves it.
        const auto& s = raw->imgdata.sizes;
        const bool turned = s.flip & 4;
        const int fullWidth = turned ? s.height : s.width;
        const int fullHeight = turned ? s.width : s.height;
        auto& p = raw->imgdata.params;
        p.half_size = half ? 1 : 0;
        p.use_camera_wb = 1;
        p.output_bps = 8;
        p.output_color = 1;  // sRGB
        if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return std::nullopt;
        int error = 0;
        libraw_processed_image_t* made = raw->dcraw_make_mem_image(&error);
        if (!made) return std::nullopt;
        TMadeImage image(made, LibRaw::dcraw_clear_mem);
        if (made->type != LIBRAW_IMAGE_BITMAP || made->colors != 3 || made->bits != 8 ||
            made->data_size < size_t(made->width) * made->height * 3)
            return std::nullopt;
        TRawPixels pixels;
        pixels.width = made->width;
        pixels.height = made->height;
        pixels.rgb.assign(made->data, made->data + size_t(made->width) * made->height * 3);
        pixels.fullWidth = fullWidth;
        pixels.fullHeight = fullHeight;
        pixels.flip = s.flip;
        return pixels;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tarvelo
