// File-system operations the engine needs beside its streams: whether a name is there, replacing
// a file's content whole, and a scratch file beside another.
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

// The same for a file that may not be there yet (a sidecar): a new one is made the same way, with
// the permissions a new file gets (0666 less the umask).
void WriteFileWhole(const std::string& fileName, const TMemoryStream& content);

// How many names the file has (hard links); 0 when it is not there.
int LinkCount(const std::string& fileName);

// An empty file made beside `fileName` (in its folder, under a hidden name of its own), removed
// when this goes. EFOpenError when it cannot be made.
class TScratchFile {
  public:
    explicit TScratchFile(const std::string& fileName);
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    const std::string& Path() const { return FPath; }

  private:
    std::string FPath;
};

}  // namespace tarvelo
