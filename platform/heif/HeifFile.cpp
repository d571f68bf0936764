#include "HeifFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "HeifHandles.h"
#include "rtl/Stream.h"

namespace tarvelo {

namespace {

bool IsBrand(const uint8_t* p, std::initializer_list<const char*> brands) {
    return std::any_of(brands.begin(), brands.end(),
                       [&](const char* b) { return std::memcmp(p, b, 4) == 0; });
}

// libheif reads through this: the stream from the position it had when reading began.
struct TStreamReader {
    TStream& stream;
    int64_t start;
    int64_t size;
};

int64_t GetPosition(void* data) {
    auto* r = static_cast<TStreamReader*>(data);
    return r->stream.Position() - r->start;
}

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
    if (position < 0 || position > r->size) return -1;
    try {
        r->stream.SetPosition(r->start + position);
        return 0;
    } catch (...) {
        return -1;
    }
}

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
    const size_t end = std::min(size, std::max<size_t>(boxSize, 16));
    bool heif = false;
    bool avif = false;
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // the major brand, then past the version
        avif = avif || IsBrand(bytes + at, {"avif", "avis"});
        heif = heif || IsBrand(bytes + at, {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"});
    }
    return avif ? THeifBrand::Avif : heif ? THeifBrand::Heif : THeifBrand::None;
}

bool HeifExifBlock(TStream& stream, std::vector<uint8_t>& tiff) {
    tiff.clear();
    const heif::TApi* api = heif::Api();
    if (!api) return false;
    const int64_t start = stream.Position();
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
            heif::Handle handle(raw);
            heif_item_id id = 0;
            if (api->heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &id, 1) == 1) {
                const size_t size = api->heif_image_handle_get_metadata_size(handle.get(), id);
                std::vector<uint8_t> block(size);
                if (size >= 4 && api->heif_image_handle_get_metadata(handle.get(), id, block.data()).code ==
                                     heif_error_Ok) {
                    // The block begins with the TIFF header's offset past these four bytes
                    // (big-endian); some writers put "Exif\0\0" there, some leave it out.
                    const uint32_t offset = (uint32_t{block[0]} << 24) | (uint32_t{block[1]} << 16) |
                                            (uint32_t{block[2]} << 8) | block[3];
                    size_t at =
                        4 + static_cast<size_t>(std::min<uint32_t>(offset, static_cast<uint32_t>(size)));
                    if (at + 6 <= size && std::memcmp(block.data() + at, "Exif\0\0", 6) == 0) at += 6;
                    if (at < size) {
                        tiff.assign(block.begin() + static_cast<std::ptrdiff_t>(at), block.end());
                        found = true;
                    }
                }
            }
        }
    }
    stream.SetPosition(start);
    return found;
}

}  // namespace tarvelo
