// Engines read from blocks the byte builder composes, and a recorder of their events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exif/ExifInfo.h"
#include "support/ExifBuilder.h"

namespace tarvelo::test {

// Records OnUpdate and OnError; suppresses errors when asked to.
struct Recorder {
    std::vector<std::string> events;
    std::vector<int32_t> codes;
    bool suppress = false;
    void Attach(TExifInfo& info) {
        info.SetOnUpdate([this](TExifInfo&) { events.push_back("update"); });
        info.SetOnError([this](TExifInfo&, int32_t code, bool& allow) {
            events.push_back("error " + std::to_string(code));
            codes.push_back(code);
            if (suppress) allow = false;
        });
    }
};

// An engine that has read the JPEG made of the block (frame 640 x 480).
inline std::unique_ptr<TExifInfo> ReadEngine(TiffBuilder& b, uint16_t width = 640, uint16_t height = 480) {
    auto info = std::make_unique<TExifInfo>();
    TMemoryStream s(JpegWithExif(b.Build(), width, height));
    info->ReadExifData(s);
    return info;
}

}  // namespace tarvelo::test
