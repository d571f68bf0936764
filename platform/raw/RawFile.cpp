#include "RawFile.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace tarvelo {

namespace {

using TMadeImage = std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)>;

// A LibRaw object that says nothing (its default data-error handler writes to stderr) and keeps
// to the memory limit.
std::unique_ptr<LibRaw> Open(const std::string& fileName) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler([](void*, const char*, const int) {}, nullptr);
    raw->imgdata.params.max_raw_memory_mb = kRawMemoryMB;
    if (raw->open_file(fileName.c_str()) != LIBRAW_SUCCESS) return nullptr;
    const auto& s = raw->imgdata.sizes;
    if (s.raw_width == 0 || s.raw_height == 0 || int64_t{s.raw_width} * s.raw_height > kMostRawPixels)
        return nullptr;
    return raw;
}

}  // namespace

const std::vector<std::string>& RawExtensions() {
    static const std::vector<std::string> extensions = {
        ".3fr", ".arw", ".cr2", ".cr3", ".crw", ".dcr", ".dng", ".erf", ".iiq",
        ".k25", ".kdc", ".mef", ".mos", ".mrw", ".nef", ".nrw", ".orf", ".pef",
        ".raf", ".raw", ".rw2", ".rwl", ".sr2", ".srf", ".srw", ".x3f"};
    return extensions;
}

bool IsRawFileName(const std::string& name) {
    const size_t dot = name.find_last_of("./");
    if (dot == std::string::npos || name[dot] != '.') return false;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto& all = RawExtensions();
    return std::find(all.begin(), all.end(), ext) != all.end();
}

std::optional<TRawPreview> ReadRawPreview(const std::string& fileName) {
    try {
        std::unique_ptr<LibRaw> raw = Open(fileName);
        if (!raw) return std::nullopt;
        const libraw_thumbnail_t& t = raw->imgdata.thumbnail;
        if (t.tlength == 0 || t.tlength > kMostPreviewBytes) return std::nullopt;
        if (raw->unpack_thumb() != LIBRAW_SUCCESS) return std::nullopt;
        int error = 0;
        libraw_processed_image_t* made = raw->dcraw_make_mem_thumb(&error);
        if (!made) return std::nullopt;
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
