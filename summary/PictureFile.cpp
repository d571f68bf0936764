#include "PictureFile.h"

#include <cstring>

#include "rtl/Stream.h"

namespace tarvelo {

TPictureKind PictureKindByContent(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::Mode::fmOpenRead);
    return PictureKindByContent(file);
}

TPictureKind PictureKindByContent(TStream& stream) {
    unsigned char b[8] = {};
    const int64_t start = stream.Position();
    const int64_t n = stream.Read(b, sizeof b);
    stream.Seek(start, TSeekOrigin::soBeginning);
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return TPictureKind::Jpeg;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return TPictureKind::Gif;
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1A\n", 8) == 0) return TPictureKind::Png;
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') return TPictureKind::Bmp;
    if (n >= 4 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0) return TPictureKind::Ico;
    return TPictureKind::None;
}

}  // namespace tarvelo
