// How a picture file is exposed, for the command-line tool and scripts: a RAW file by its sensor
// values (source "RAW"), else by its embedded preview ("preview"); a JPEG by its pixels as stored
// ("picture"), decoded whole. No toolkit.
#pragma once

#include <string>

#include "graphics/Exposure.h"

namespace tarvelo {

// The figures; an empty one with `error` said when the file is of another kind or cannot be
// decoded. Raises what opening the file raises.
TExposure ReadFileExposure(const std::string& fileName, std::string& error);

}  // namespace tarvelo
