// File-system operations the engine needs beside its streams: whether a name is there, and
// replacing a file's content whole.
#pragma once

#include <string>

#include "Stream.h"

namespace tarvelo {

// Whether the name leads to something in the file system (a link is followed).
bool FileExists(const std::string& fileName);

// Replaces the file's content with `content`: a new file beside it is written whole, put on disk,
// given the file's permission bits (and its owner and group where allowed) and renamed over it.
// A link is followed: the file it names is replaced and the link stays. On any failure the new
// file is removed and the old one stays as it was (EFOpenError, EWriteError).
void ReplaceFile(const std::string& fileName, const TMemoryStream& content);

}  // namespace tarvelo
