// What kind of picture a file holds, by its first bytes (as the tools check what they are given;
// the viewer lists files by their extension, IsPictureFileName).
#pragma once

#include <string>

namespace tarvelo {

class TStream;

enum class TPictureKind { None, Jpeg, Gif, Png, Bmp, Ico };

// By the file's first bytes; None when they are no picture's. EFOpenError when it cannot be opened.
TPictureKind PictureKindByContent(const std::string& fileName);
// The same for a stream's bytes from its position, which is left where it was.
TPictureKind PictureKindByContent(TStream& stream);

}  // namespace tarvelo
