// libheif, loaded when a HEIF or AVIF file is first read rather than when the program starts:
// the library brings its codecs (x265, libde265, dav1d, aom), whose loading and relocation take
// longer than tarvelo-exif's whole work on a folder of JPEG files. The functions keep libheif's
// names and types.
#pragma once

#include <libheif/heif.h>

namespace tarvelo::heif {

#define TARVELO_HEIF_FUNCTIONS(X)                       \
    X(heif_context_alloc)                               \
    X(heif_context_free)                                \
    X(heif_context_read_from_reader)                    \
    X(heif_context_read_from_memory_without_copy)       \
    X(heif_context_get_primary_image_handle)            \
    X(heif_image_handle_release)                        \
    X(heif_image_handle_get_list_of_metadata_block_IDs) \
    X(heif_image_handle_get_metadata_size)              \
    X(heif_image_handle_get_metadata)                   \
    X(heif_image_handle_get_list_of_thumbnail_IDs)      \
    X(heif_image_handle_get_thumbnail)                  \
    X(heif_image_handle_get_width)                      \
    X(heif_image_handle_get_height)                     \
    X(heif_image_handle_has_alpha_channel)              \
    X(heif_image_handle_get_raw_color_profile_size)     \
    X(heif_image_handle_get_raw_color_profile)          \
    X(heif_image_handle_get_nclx_color_profile)         \
    X(heif_nclx_color_profile_free)                     \
    X(heif_decode_image)                                \
    X(heif_image_release)                               \
    X(heif_image_get_plane_readonly)                    \
    X(heif_image_get_width)                             \
    X(heif_image_get_height)

struct TApi {
#define TARVELO_HEIF_POINTER(name) decltype(&::name) name = nullptr;
    TARVELO_HEIF_FUNCTIONS(TARVELO_HEIF_POINTER)
#undef TARVELO_HEIF_POINTER
};

// The library's functions, loaded on the first call (from any thread); null when libheif.so.1
// cannot be loaded or lacks one of them, and HEIF files are then not read.
const TApi* Api();

}  // namespace tarvelo::heif
