/*
 * Resolves libheif's entry points at run time into one static table; Api hands it out only when
 * every symbol was found.
 */
#include "HeifApi.h"

#include <dlfcn.h>

namespace tarvelo::heif {

namespace {

const TApi* Load() {
    void* library = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static TApi api;
    bool complete = true;
#define TARVELO_HEIF_RESOLVE(name)                                           \
    api.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    complete = complete && api.name != nullptr;
    TARVELO_HEIF_FUNCTIONS(TARVELO_HEIF_RESOLVE)
#undef TARVELO_HEIF_RESOLVE
    // The library stays loaded for the rest of the run.
    return complete ? &api : nullptr;
}

}  // namespace

const TApi* Api() {
    // A null result is kept too, so a failed load is not tried again.
    static const TApi* const api = Load();
    return api;
}

}  // namespace tarvelo::heif
