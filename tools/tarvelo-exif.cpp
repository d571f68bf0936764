// tarvelo-exif: the command-line face of the EXIF engine.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exif/ExifInfo.h"
#include "rtl/Exceptions.h"

using namespace tarvelo;

namespace {

const char* const kUsage =
    "usage: tarvelo-exif --entries FILE...\n"
    "\n"
    "  --entries FILE...   every directory entry of the main image, then of the thumbnail:\n"
    "                      main|thumb, directory kind, tag, type code, count\n"
    "  --help              this text\n";

const char* KindName(TExifIFD ifd) {
    switch (ifd) {
        case eiTIFF: return "eiTIFF";
        case eiExif: return "eiExif";
        case eiGPS: return "eiGPS";
        case eiInteroperability: return "eiInteroperability";
    }
    return "?";
}

void PrintEntries(const char* collection, const TEntryItems& items) {
    for (int32_t i = 0; i < items.Count(); ++i) {
        const TEntryItem& item = items[i];
        std::printf("%s %s 0x%04x %u %u\n", collection, KindName(item.IFDNumber()), item.Tag(), item.Format(),
                    item.ExifDataCount());
    }
}

// Prints the entries of one file; false when its reading failed.
bool ListEntries(const std::string& file) {
    TExifInfo info;
    bool ok = true;
    try {
        info.SetImageFileName(file);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        ok = false;
    }
    PrintEntries("main", info.Entrys());
    PrintEntries("thumb", info.ThmEntrys());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0] != "--entries" || args.size() < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::vector<std::string> files(args.begin() + 1, args.end());
    int status = 0;
    for (const std::string& file : files) {
        if (files.size() > 1) std::printf("== %s\n", file.c_str());
        if (!ListEntries(file)) status = 1;
        std::fflush(stdout);
    }
    return status;
}
