// Fuzz target: arbitrary bytes as a RAW file whose embedded JPEG pictures are looked for in its
// own directories (the walk that serves a file cut short): every directory chain, SubIFD list
// and offset is the input's. What it gives must be a whole JPEG of a size, read within the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "raw/RawFile.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("rawpreviews", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    const std::optional<TRawPreview> found = ReadEmbeddedJpeg("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    if (!found) return 0;
    const std::vector<uint8_t>& b = found->bytes;
    if (!found->jpeg || b.size() < 4 || b.size() > size || b[0] != 0xFF || b[1] != 0xD8 ||
        found->width <= 0 || found->height <= 0)
        std::abort();
    return 0;
}
