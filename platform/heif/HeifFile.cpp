/*
 * Recognises HEIF and AVIF data from its leading bytes and pulls the EXIF block or the colour
 * description out of the primary picture. The brand check works on plain bytes and needs no
 * library. The two readers share one path: the stream is wrapped in libheif's reader callbacks, a
 * context parses it, and a lambda receives the primary picture's handle, which is valid only
 * during that call.
 */
#include "HeifFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "HeifHandles.h"
#include "rtl/Stream.h"

namespace tarvelo {

namespace {

// Brands in the file have no terminator, so exactly four bytes are compared; the caller makes sure
// that they are there.
bool IsBrand(const uint8_t* p, std::initializer_list<const char*> brands) {
    return std::any_of(brands.begin(), brands.end(),
                       [&](const char* b) { return std::memcmp(p, b, 4) == 0; });
}

// libheif reads through this: the stream from the position it had when reading began.
struct TStreamReader {
    TStream& stream;
    int64_t start;
    // Counted from `start`, not from the beginning of the stream, like the positions libheif
    // passes in.
    int64_t size;
};

int64_t GetPosition(void* data) {
    auto* r = static_cast<TStreamReader*>(data);
    return r->stream.Position() - r->start;
}

// A short read counts as failure. Exceptions are turned into -1 here because they must not unwind
// through libheif's C interface.
int Read(void* buffer, size_t size, void* data) {
    auto* r = static_cast<TStreamReader*>(data);
    try {
        return r->stream.Read(buffer, static_cast<int64_t>(size)) == static_cast<int64_t>(size) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int Seek(int64_t position, void* data) {
    auto* r = static_cast<TStreamReader*>(data);
    // A position equal to the size is allowed: it is the end of the data, where nothing is left to
    // read.
    if (position < 0 || position > r->size) return -1;
    try {
        r->stream.SetPosition(r->start + position);
        return 0;
    } catch (...) {
        return -1;
    }
}

// The stream is already complete, so there is nothing to wait for: a size is either within it or
// beyond its end.
heif_reader_grow_status WaitForFileSize(int64_t size, void* data) {
    auto* r = static_cast<TStreamReader*>(data);
    return size <= r->size ? heif_reader_grow_status_size_reached : heif_reader_grow_status_size_beyond_eof;
}

}  // namespace

THeifBrand HeifBrandOf(const uint8_t* bytes, size_t size) {
    // The box: its size (big-endian), "ftyp", the major brand, a version, compatible brands.
    if (size < 16 || std::memcmp(bytes + 4, "ftyp", 4) != 0) return THeifBrand::None;
    const size_t boxSize =
        (size_t{bytes[0]} << 24) | (size_t{bytes[1]} << 16) | (size_t{bytes[2]} << 8) | bytes[3];
    // Never past the bytes given, and never below 16, so a box size of 0 or 1 (special values in
    // the ISO format) still lets the major brand be checked.
    const size_t end = std::min(size, std::max<size_t>(boxSize, 16));
    bool heif = false;
    bool avif = false;
    // With a 24-byte box the offsets are 8, 16 and 20; bytes 12 to 15 hold the version and are
    // skipped.
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // the major brand, then past the version
        avif = avif || IsBrand(bytes + at, {"avif", "avis"});
        heif = heif || IsBrand(bytes + at, {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"});
    }
    return avif ? THeifBrand::Avif : heif ? THeifBrand::Heif : THeifBrand::None;
}

namespace {

// Opens the stream's file from its position and calls `use` with its primary picture; the
// stream's position is restored afterwards. False when libheif is missing or cannot parse it.
template <typename Use>
bool WithPrimaryHandle(TStream& stream, Use use) {
    const heif::TApi* api = heif::Api();
    if (!api) return false;
    const int64_t start = stream.Position();
    // `state` and `reader` are declared before the context, so they are destroyed after it and its
    // pointers to them stay good.
    TStreamReader state{stream, start, stream.Size() - start};
    heif_reader reader{};
    reader.reader_api_version = 1;
    reader.get_position = GetPosition;
    reader.read = Read;
    reader.seek = Seek;
    reader.wait_for_file_size = WaitForFileSize;
    heif::Context context(api->heif_context_alloc());
    bool found = false;
    if (context &&
        api->heif_context_read_from_reader(context.get(), &reader, &state, nullptr).code == heif_error_Ok) {
        heif_image_handle* raw = nullptr;
        if (api->heif_context_get_primary_image_handle(context.get(), &raw).code == heif_error_Ok) {
            // Owned in this inner scope, so the handle is released before the context it came
            // from.
            heif::Handle handle(raw);
            found = use(*api, handle.get());
        }
    }
    stream.SetPosition(start);
    return found;
}

}  // namespace

bool HeifExifBlock(TStream& stream, std::vector<uint8_t>& tiff) {
    tiff.clear();
    return WithPrimaryHandle(stream, [&](const heif::TApi& api, heif_image_handle* handle) {
        heif_item_id id = 0;
        // Room for one ID is offered, so only the first EXIF block is considered and any count but
        // 1 means there is none.
        if (api.heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return false;
        const size_t size = api.heif_image_handle_get_metadata_size(handle, id);
        std::vector<uint8_t> block(size);
        if (size < 4 || api.heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
            return false;
        // The block begins with the TIFF header's offset past these four bytes (big-endian);
        // some writers put "Exif\0\0" there, some leave it out.
        const uint32_t offset =
            (uint32_t{block[0]} << 24) | (uint32_t{block[1]} << 16) | (uint32_t{block[2]} << 8) | block[3];
        // The offset is capped at the block's size, so a wild value ends in the `at >= size` test
        // below. With the marker present, an offset of 6 gives 10 at once; an offset of 0 gives 4,
        // and the marker check then moves it to 10.
        size_t at = 4 + static_cast<size_t>(std::min<uint32_t>(offset, static_cast<uint32_t>(size)));
        if (at + 6 <= size && std::memcmp(block.data() + at, "Exif\0\0", 6) == 0) at += 6;
        if (at >= size) return false;
        tiff.assign(block.begin() + static_cast<std::ptrdiff_t>(at), block.end());
        return true;
    });
}

bool HeifColourOf(TStream& stream, THeifColour& colour, size_t maxIcc) {
    colour = THeifColour{};
    return WithPrimaryHandle(stream, [&](const heif::TApi& api, heif_image_handle* handle) {
        // A file may carry both; the ICC profile is the fuller description.
        const size_t size = api.heif_image_handle_get_raw_color_profile_size(handle);
        // A profile over the limit is passed over, not treated as an error: the nclx values are
        // still tried.
        if (size > 0 && size <= maxIcc) {
            colour.icc.resize(size);
            if (api.heif_image_handle_get_raw_color_profile(handle, colour.icc.data()).code == heif_error_Ok)
                return true;
            // Undoes the resize, since an empty `icc` is what tells the caller there is no
            // profile.
            colour.icc.clear();
        }
        // libheif allocates this structure; its values are copied out before it is freed below.
        heif_color_profile_nclx* nclx = nullptr;
        if (api.heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
            return false;
        colour.nclx = true;
        colour.primaries = static_cast<int>(nclx->color_primaries);
        colour.transfer = static_cast<int>(nclx->transfer_characteristics);
        colour.white[0] = nclx->color_primary_white_x;
        colour.white[1] = nclx->color_primary_white_y;
        colour.red[0] = nclx->color_primary_red_x;
        colour.red[1] = nclx->color_primary_red_y;
        colour.green[0] = nclx->color_primary_green_x;
        colour.green[1] = nclx->color_primary_green_y;
        colour.blue[0] = nclx->color_primary_blue_x;
        colour.blue[1] = nclx->color_primary_blue_y;
        api.heif_nclx_color_profile_free(nclx);
        return true;
    });
}

}  // namespace tarvelo
