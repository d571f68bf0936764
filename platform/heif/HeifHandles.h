// Owners for libheif's objects, for this folder's two readers (made only once libheif is loaded).
#pragma once

#include <memory>

#include "HeifApi.h"

namespace tarvelo::heif {

struct ContextFree {
    void operator()(heif_context* c) const { Api()->heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { Api()->heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { Api()->heif_image_release(i); }
};

using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

}  // namespace tarvelo::heif
