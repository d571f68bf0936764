// What kind of picture a file holds, by its extension (as the viewer lists files) and by its
// first bytes (as the tools check what they are given).
#pragma once

#include <string>

namespace tarvelo {

class TStream;

enum class TPictureKind { None, Jpeg, Gif, Png, Bmp, Ico };

// By the extension, compared without regard to case: .jpg .jpeg .gif .png .bmp .ico.
TPictureKind PictureKindByExtension(const std::string& fileName);
// By the file's first bytes; None when they are no picture's. EFOpenError when it cannot be opened.
TPictureKind PictureKindByContent(const std::string& fileName);
// The same for a stream's bytes from its position, which is left where it was.
TPictureKind PictureKindByContent(TStream& stream);

}  // namespace tarvelo
