// Fuzz target: arbitrary bytes read by the engine, the block written with WriteExif (with and
// without a thumbnail) into a copy of a small valid JPEG, and read back: the written block must
// read without error and give the same entries.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "exif/ExifInfo.h"
#include "support/RoundTrip.h"

using namespace tarvelo;

namespace {

// The entries as the round-trip tests compare them, one per line.
std::string Describe(const TEntryItems& items) {
    std::string all;
    for (const std::string& line : test::DescribeEntries(items)) all += line + "\n";
    return all;
}

// A 32 x 24 JPEG, made once.
const std::vector<uint8_t>& SmallJpeg() {
    static const std::vector<uint8_t> jpeg = [] {
        TBitmap b;
        b.SetSize(32, 24);
        for (int i = 0; i < 32 * 24 * 3; ++i) b.Pixels()[i] = static_cast<uint8_t>(i * 7);
        TJPEGImage j;
        j.Assign(b);
        return j.Data();
    }();
    return jpeg;
}

// One private folder a process for the copies written, removed when the process ends.
struct TScratch {
    std::string dir;
    TScratch() : dir((std::filesystem::temp_directory_path() / "tarvelo-fuzz-XXXXXX").string()) {
        if (!mkdtemp(dir.data())) std::abort();
    }
    ~TScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

std::string TempFile() {
    static const TScratch scratch;
    return scratch.dir + "/copy.jpg";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TExifInfo info;
    try {
        info.ReadExifData(stream);
    } catch (const std::exception&) {
        return 0;  // only blocks that read whole are written
    }
    for (bool thumbnail : {false, true}) {
        const std::string copy = TempFile();
        {
            TFileStream out(copy, TFileStream::Mode::fmCreate);
            out.WriteBuffer(SmallJpeg().data(), static_cast<int64_t>(SmallJpeg().size()));
        }
        try {
            info.WriteExif(copy, thumbnail);
        } catch (const EExifError&) {
            continue;  // too large for one segment: refused, nothing written
        }
        const std::string written = Describe(info.Entrys());
        TExifInfo back;
        try {
            back.SetImageFileName(copy);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the written block does not read back: %s\n", e.what());
            std::abort();
        }
        if (Describe(back.Entrys()) != written) {
            std::fprintf(stderr, "entries differ after writing:\n%s---\n%s", written.c_str(),
                         Describe(back.Entrys()).c_str());
            std::abort();
        }
    }
    return 0;
}
