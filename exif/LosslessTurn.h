// Turning a JPEG file's picture without loss: its DCT blocks rearranged by libjpeg-turbo, and its
// EXIF block carried over by the engine (Orientation 1, PixelXDimension and PixelYDimension
// exchanged where the axes are, the thumbnail made again from the turned picture, every other
// entry and the maker note kept). Where the turn cannot be done whole (an edge that moves is not
// a whole number of blocks), no pixel is trimmed: the Orientation tag says the turn instead.
// The file is replaced whole or not at all.
#pragma once

#include <string>

#include "graphics/JpegTransform.h"

namespace tarvelo {

enum class TTurnOutcome {
    Turned,     // the pixels turned, Orientation 1
    Tagged,     // the pixels as they were, the Orientation tag changed to show the turn
    Unchanged,  // nothing to do: the picture is shown as asked already
    NotWhole,   // the pixels cannot be turned whole and the tag says the turn already: unchanged
};

// Turns the picture as it is shown (its Orientation tag applied) by `turn`: Rotate90 turns what
// a viewer shows a quarter clockwise. EExifError, EFOpenError or EWriteError when the file is no
// JPEG that can be turned or cannot be written; the file is then as it was.
TTurnOutcome TurnJpegFile(const std::string& fileName, TJpegTransform turn);

// Turns the pixels by the Orientation tag and sets it to 1; an upright file is left untouched.
TTurnOutcome UprightJpegFile(const std::string& fileName);

}  // namespace tarvelo
