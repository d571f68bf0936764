// The EXIF summary of every file of a folder in one process: Tarvelo's engine beside libexiv2 and
// libexif reading the same tags, and beside the limit: opening each file and reading its first
// 64 KiB with no parsing at all. Files come from the page cache.
//   bench-exif-summary --folder DIR [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libexif/exif-data.h>
#include <unistd.h>

#include <cstring>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "summary/ExifSummary.h"

namespace {

// The one input shared by the benchmarks: main fills it before any of them runs, and each pass
// walks it in the same order, so their times cover the same files.
std::vector<std::string> gFiles;

// The tags the summary's 29 rows read.
const char* const kExiv2Keys[] = {"Exif.Image.Make",
                                  "Exif.Image.Model",
                                  "Exif.Image.Software",
                                  "Exif.Image.Artist",
                                  "Exif.Image.Copyright",
                                  "Exif.Photo.ExifVersion",
                                  "Exif.Photo.PixelXDimension",
                                  "Exif.Photo.PixelYDimension",
                                  "Exif.Photo.UserComment",
                                  "Exif.Photo.DateTimeOriginal",
                                  "Exif.Photo.DateTimeDigitized",
                                  "Exif.Photo.ExposureTime",
                                  "Exif.Photo.FNumber",
                                  "Exif.Photo.ShutterSpeedValue",
                                  "Exif.Photo.ApertureValue",
                                  "Exif.Photo.BrightnessValue",
                                  "Exif.Photo.ExposureBiasValue",
                                  "Exif.Photo.MaxApertureValue",
                                  "Exif.Photo.SubjectDistance",
                                  "Exif.Photo.LightSource",
                                  "Exif.Photo.Flash",
                                  "Exif.Photo.FocalLength",
                                  "Exif.Photo.FlashEnergy",
                                  "Exif.Photo.SubjectLocation",
                                  "Exif.Photo.SensingMethod",
                                  "Exif.Photo.FileSource",
                                  "Exif.GPSInfo.GPSLatitude",
                                  "Exif.GPSInfo.GPSLatitudeRef",
                                  "Exif.GPSInfo.GPSLongitude",
                                  "Exif.GPSInfo.GPSLongitudeRef"};

// The same tags, in the same order, as the first 26 entries of kExiv2Keys. The four GPS tags are
// missing because their numbers have a meaning only within the GPS directory, so Libexif looks
// them up there by itself. A tag added to one table belongs in the other too, or the readers no
// longer do comparable work.
const ExifTag kLibexifTags[] = {EXIF_TAG_MAKE,
                                EXIF_TAG_MODEL,
                                EXIF_TAG_SOFTWARE,
                                EXIF_TAG_ARTIST,
                                EXIF_TAG_COPYRIGHT,
                                EXIF_TAG_EXIF_VERSION,
                                EXIF_TAG_PIXEL_X_DIMENSION,
                                EXIF_TAG_PIXEL_Y_DIMENSION,
                                EXIF_TAG_USER_COMMENT,
                                EXIF_TAG_DATE_TIME_ORIGINAL,
                                EXIF_TAG_DATE_TIME_DIGITIZED,
                                EXIF_TAG_EXPOSURE_TIME,
                                EXIF_TAG_FNUMBER,
                                EXIF_TAG_SHUTTER_SPEED_VALUE,
                                EXIF_TAG_APERTURE_VALUE,
                                EXIF_TAG_BRIGHTNESS_VALUE,
                                EXIF_TAG_EXPOSURE_BIAS_VALUE,
                                EXIF_TAG_MAX_APERTURE_VALUE,
                                EXIF_TAG_SUBJECT_DISTANCE,
                                EXIF_TAG_LIGHT_SOURCE,
                                EXIF_TAG_FLASH,
                                EXIF_TAG_FOCAL_LENGTH,
                                EXIF_TAG_FLASH_ENERGY,
                                EXIF_TAG_SUBJECT_LOCATION,
                                EXIF_TAG_SENSING_METHOD,
                                EXIF_TAG_FILE_SOURCE};

// One iteration is a pass over the whole folder. The summary is built once, outside the timed
// loop, and used again for each file.
void Tarvelo(benchmark::State& state) {
    tarvelo::TExifSummary summary;
    size_t filled = 0;
    for (auto _ : state)
        for (const std::string& f : gFiles) {
            // Needed because the same object held the previous file's rows.
            summary.Reset();
            summary.Fill(f);
            // One row's length is enough to make the result used; the other rows are not read
            // here.
            filled += summary.Rows()[0].value.size();
        }
    // Makes the sum count as used, so that the compiler cannot drop the work that led to it.
    benchmark::DoNotOptimize(filled);
    // Counts files, not passes: 10 iterations over 200 files give 2000 items, so the reported rate
    // is files per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gFiles.size()));
}

// Reads the metadata of each file, then turns each tag of kExiv2Keys that is present into text.
// Parsing the key names is part of the measured time, since the keys are built anew for each
// lookup.
void Libexiv2(benchmark::State& state) {
    size_t filled = 0;
    for (auto _ : state)
        for (const std::string& f : gFiles) {
            auto image = Exiv2::ImageFactory::open(f);
            image->readMetadata();
            // A reference into image, so it must not be used after image goes at the end of this
            // pass.
            const Exiv2::ExifData& data = image->exifData();
            for (const char* key : kExiv2Keys) {
                const auto it = data.findKey(Exiv2::ExifKey(key));
                // A tag the file lacks is found as end(), which must not be dereferenced; it adds
                // nothing to the sum.
                if (it != data.end()) filled += it->toString().size();
            }
        }
    benchmark::DoNotOptimize(filled);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gFiles.size()));
}

// Loads each file into a libexif tree, formats the tags found as text and frees the tree, all
// within the timed loop.
void Libexif(benchmark::State& state) {
    size_t filled = 0;
    // One buffer serves all values. The library is given its size, so a longer text is cut to 255
    // characters and the closing zero.
    char value[256];
    for (auto _ : state)
        for (const std::string& f : gFiles) {
            ExifData* data = exif_data_new_from_file(f.c_str());
            // Without a tree there is nothing to look up, and data->ifd below would dereference
            // null.
            if (!data) continue;
            // exif_data_get_entry tries the directories one after another, which suits tags whose
            // numbers are unique among them.
            for (ExifTag tag : kLibexifTags)
                if (ExifEntry* e = exif_data_get_entry(data, tag))
                    filled += strlen(exif_entry_get_value(e, value, sizeof value));
            // Asks the GPS directory directly: the small numbers of these tags are used again in
            // the interoperability directory, so the number alone does not tell which tag is
            // meant.
            for (int tag : {EXIF_TAG_GPS_LATITUDE, EXIF_TAG_GPS_LATITUDE_REF, EXIF_TAG_GPS_LONGITUDE,
                            EXIF_TAG_GPS_LONGITUDE_REF})
                if (ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(tag)))
                    filled += strlen(exif_entry_get_value(e, value, sizeof value));
            // Drops the reference taken by loading, which frees the tree and its entries. Without
            // it memory would grow with each file of each pass.
            exif_data_unref(data);
        }
    benchmark::DoNotOptimize(filled);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gFiles.size()));
}

// The limit: open, read the first 64 KiB, close.
void Read64K(benchmark::State& state) {
    // Allocated once before timing, so that the loop measures file access and not allocation.
    std::vector<char> buffer(65536);
    size_t total = 0;
    for (auto _ : state)
        for (const std::string& f : gFiles) {
            const int fd = ::open(f.c_str(), O_RDONLY);
            // A file shorter than the buffer adds just its own size: one of 10,000 bytes adds
            // 10,000, not 65,536.
            total += static_cast<size_t>(::read(fd, buffer.data(), buffer.size()));
            ::close(fd);
        }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gFiles.size()));
}

}  // namespace

// Registration happens before main starts, but the functions run only from RunSpecifiedBenchmarks,
// when gFiles has been filled.
BENCHMARK(Tarvelo);
BENCHMARK(Libexiv2);
BENCHMARK(Libexif);
BENCHMARK(Read64K);

// Takes out the folder option and hands the remaining arguments to the benchmark library, program
// name included, since the library expects that name first.
int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        // A --folder that ends the line has no value; it is then passed on like any other
        // argument.
        if (std::string(argv[i]) == "--folder" && i + 1 < argc) {
            // The increment steps over the folder name so that it does not reach the library.
            // Subfolders are not entered, and the extension must match exactly: a.jpg is taken,
            // a.JPG and a.jpeg are not. A second --folder adds its files to the first one's.
            for (const auto& e : std::filesystem::directory_iterator(argv[++i]))
                if (e.path().extension() == ".jpg") gFiles.push_back(e.path().string());
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (gFiles.empty()) return 2;
    // Warnings about odd metadata would otherwise be written during the timed loop and mix with
    // the report.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // Initialize changes the count and the array as it removes the options it knows, so it needs a
    // variable of its own.
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
