#include "RawFile.h"

#include <libraw/libraw.h>

#include <algorithm>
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
