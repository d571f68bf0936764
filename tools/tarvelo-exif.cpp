// tarvelo-exif: the command-line face of the EXIF engine.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "exif/ExifInfo.h"
#include "exif/LosslessTurn.h"
#include "rtl/Exceptions.h"
#include "summary/ExifSummary.h"
#include "summary/PictureFile.h"
#include "summary/SetProperty.h"

using namespace tarvelo;

namespace {

const char* const kUsage =
    "usage: tarvelo-exif [--json] FILE...\n"
    "       tarvelo-exif --entries FILE...\n"
    "       tarvelo-exif -r [--json|--entries] FOLDER...\n"
    "       tarvelo-exif --thumbnail OUT FILE\n"
    "       tarvelo-exif --set NAME=VALUE... [--with-thumbnail] [--break-links] FILE\n"
    "       tarvelo-exif --rotate 90|180|270 [--break-links] FILE...\n"
    "       tarvelo-exif --auto-rotate [--break-links] FILE...\n"
    "\n"
    "  FILE...             the 29 rows of the EXIF summary as label=value lines, as the viewer\n"
    "                      shows them, then map=ADDRESS when the picture has a GPS position\n"
    "  --json FILE...      the same as one JSON array: {\"file\", \"rows\": [[label, value], ...],\n"
    "                      \"map\": address or null} per file\n"
    "  --entries FILE...   every directory entry of the main image, then of the thumbnail:\n"
    "                      main|thumb, directory kind, tag, type code, count\n"
    "  -r FOLDER...        walks the folders (depth first, in name order) and reads every picture\n"
    "                      found, recognised by its content, in any of the faces above\n"
    "  --thumbnail OUT FILE\n"
    "                      writes the file's thumbnail to OUT as JPEG: the embedded one, or the\n"
    "                      picture reduced to fit 160 x 120\n"
    "  --set NAME=VALUE... [--with-thumbnail] [--break-links] FILE\n"
    "                      sets properties (Make, Model, Software, Artist, Copyright,\n"
    "                      ImageDescription, DateTimeText, DateTimeOriginalText, UserComment, ...;\n"
    "                      --list-settable names them all) and writes the EXIF block back into\n"
    "                      FILE, with a thumbnail made anew when asked. The file is replaced\n"
    "                      whole by a new one (name, permissions and, where allowed, owner and\n"
    "                      group kept), or left as it was when anything fails. A file with other\n"
    "                      names (hard links) is refused: the other names would keep the old\n"
    "                      content; --break-links writes it all the same\n"
    "  --rotate 90|180|270 [--break-links] FILE...\n"
    "                      turns JPEG pictures clockwise as they are shown, without loss (the\n"
    "                      picture's blocks moved, not decoded again), Orientation set to 1, the\n"
    "                      dimensions exchanged, the thumbnail made again, every other entry and\n"
    "                      the maker note kept; where an edge that would move is not a whole\n"
    "                      number of blocks, nothing is trimmed: the Orientation tag turns it\n"
    "  --auto-rotate [--break-links] FILE...\n"
    "                      turns the pixels as the Orientation tag says and sets it to 1; an\n"
    "                      upright file is left untouched. Both replace files as --set does\n"
    "  --list-settable     the property names --set takes, one a line\n"
    "  --version           the program's version\n"
    "  --help              this text\n"
    "\n"
    "With several files a line \"== FILE\" starts each block. Exit status: 0 when every file was\n"
    "read, 1 when one could not be, 2 for a usage error.\n";

void Error(const std::string& file, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "tarvelo-exif: %s: %s\n", file.c_str(), message.c_str());
}

const char* KindName(TExifIFD ifd) {
    switch (ifd) {
        case eiTIFF:
            return "eiTIFF";
        case eiExif:
            return "eiExif";
        case eiGPS:
            return "eiGPS";
        case eiInteroperability:
            return "eiInteroperability";
    }
    return "?";
}

const char* KindName(TPictureKind kind) {
    switch (kind) {
        case TPictureKind::Jpeg:
            return "JPEG";
        case TPictureKind::Gif:
            return "GIF";
        case TPictureKind::Png:
            return "PNG";
        case TPictureKind::Bmp:
            return "BMP";
        case TPictureKind::Ico:
            return "ICO";
        case TPictureKind::Tiff:
            return "TIFF";
        case TPictureKind::Webp:
            return "WebP";
        case TPictureKind::Heif:
            return "HEIF";
        case TPictureKind::Avif:
            return "AVIF";
        case TPictureKind::None:
            break;
    }
    return "unknown";
}

// What one file gives: its output and its messages, written whole and in the order of the files
// (files are read on several threads with -r).
struct TReport {
    std::string out;
    std::string err;
    bool ok = true;
    bool skipped = false;  // -r: no picture, left out silently
    void Error(const std::string& file, const std::string& message) {
        err += "tarvelo-exif: " + file + ": " + message + "\n";
        ok = false;
    }
};

void AppendEntries(std::string& out, const char* collection, const TEntryItems& items) {
    char line[96];
    for (int32_t i = 0; i < items.Count(); ++i) {
        const TEntryItem& item = items[i];
        std::snprintf(line, sizeof line, "%s %s 0x%04x %u %u\n", collection, KindName(item.IFDNumber()),
                      item.Tag(), item.Format(), item.ExifDataCount());
        out += line;
    }
}

// The entries of one file; not ok when its reading failed.
void ListEntries(const std::string& file, TReport& report) {
    TExifInfo info;
    TPictureKind kind = TPictureKind::None;
    try {
        kind = PictureKindByContent(file);
    } catch (const std::exception&) {
        // What cannot be opened is reported by the engine's own read below.
    }
    try {
        if (kind == TPictureKind::Jpeg || kind == TPictureKind::None) {
            info.SetImageFileName(file);
        } else if (TFileStream stream(file, TFileStream::Mode::fmOpenRead); !ReadPictureExif(stream, info)) {
            report.Error(file, "has no EXIF block");
        }
    } catch (const std::exception& e) {
        report.Error(file, e.what());
    }
    AppendEntries(report.out, "main", info.Entrys());
    AppendEntries(report.out, "thumb", info.ThmEntrys());
}

// The summary of one file; false (after a message) when it is no picture or cannot be opened.
bool Summarise(const std::string& file, TExifSummary& summary, TReport& report) {
    summary.Reset();
    try {
        // One open per file: the content test and the summary read the same stream.
        TFileStream stream(file, TFileStream::Mode::fmOpenRead);
        if (PictureKindByContent(stream) == TPictureKind::None) {
            report.Error(file, "not a picture file");
            return false;
        }
        summary.Fill(stream);
    } catch (const std::exception& e) {
        report.Error(file, e.what());
        return false;
    }
    return true;
}

void AppendSummary(std::string& out, const TExifSummary& summary) {
    for (const TSummaryRow& row : summary.Rows()) {
        AppendUtf8(out, row.label);
        out += '=';
        AppendUtf8(out, row.value);
        out += '\n';
    }
    if (summary.MapLink().enabled) {
        out += "map=";
        AppendUtf8(out, summary.MapLink().address);
        out += '\n';
    }
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// File names reach JSON as UTF-8; bytes that are not UTF-8 become U+FFFD.
std::string JsonFileName(const std::string& file) {
    return JsonString(ToUtf8(FromUtf8(file)));
}

void AppendJsonSummary(std::string& out, const std::string& file, const TExifSummary& summary) {
    out += "{\"file\": ";
    out += JsonFileName(file);
    out += ", \"rows\": [";
    bool firstRow = true;
    for (const TSummaryRow& row : summary.Rows()) {
        out += firstRow ? "[" : ", [";
        out += JsonString(ToUtf8(row.label));
        out += ", ";
        out += JsonString(ToUtf8(row.value));
        out += ']';
        firstRow = false;
    }
    const TMapLink& link = summary.MapLink();
    out += "], \"map\": ";
    out += link.enabled ? JsonString(ToUtf8(link.address)) : "null";
    out += '}';
}

int WriteThumbnail(const std::string& out, const std::string& file) {
    try {
        TExifInfo info;
        info.SetOnError([](TExifInfo&, int32_t code, bool& allow) {
            // A file without EXIF (or a partly read block) still has a picture to reduce.
            if (code == EXIF_ERR_NOT_EXIF || code == EXIF_ERR_INVALID_STREAM ||
                code == EXIF_ERR_TAG_NOT_FOUND)
                allow = false;
        });
        info.SetImageFileName(file);
        TJPEGImage thumb;
        info.GetThumbnail(thumb);
        TFileStream stream(out, TFileStream::Mode::fmCreate);
        thumb.SaveToStream(stream);
        stream.Flush();
    } catch (const std::exception& e) {
        Error(file, e.what());
        return 1;
    }
    return 0;
}

// The file is replaced by a new one: other hard links to it would keep the old content. False
// (and said) when it has other names and they are not to be broken.
bool MayReplace(const std::string& file, bool breakLinks, struct stat& before) {
    if (::stat(file.c_str(), &before) != 0 || before.st_nlink <= 1 || breakLinks) return true;
    Error(file, "has " + std::to_string(before.st_nlink) +
                    " names (hard links); writing would leave the other names with the old "
                    "content. Nothing was written; --break-links writes it all the same");
    return false;
}

// What writing a new file in the old one's place could not keep: its other names, and the owner
// and group where the system does not allow them.
void ReportReplaced(const std::string& file, const struct stat& before) {
    if (before.st_nlink > 1)
        Error(file, "written as a new file; its " + std::to_string(before.st_nlink - 1) +
                        " other name(s) keep the old content");
    struct stat after {};
    if (before.st_nlink > 0 && ::stat(file.c_str(), &after) == 0 &&
        (after.st_uid != before.st_uid || after.st_gid != before.st_gid))
        Error(file, "written, but its owner and group could not be kept (now " +
                        std::to_string(after.st_uid) + ":" + std::to_string(after.st_gid) + ", were " +
                        std::to_string(before.st_uid) + ":" + std::to_string(before.st_gid) + ")");
}

// --rotate 90|180|270 or --auto-rotate, [--break-links], FILE...
int TurnFiles(const std::vector<std::string>& args) {
    bool upright = false, breakLinks = false, turnGiven = false;
    TJpegTransform turn = TJpegTransform::None;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rotate" && i + 1 < args.size() && !turnGiven) {
            const std::string& degrees = args[++i];
            turnGiven = true;
            turn = degrees == "90"    ? TJpegTransform::Rotate90
                   : degrees == "180" ? TJpegTransform::Rotate180
                   : degrees == "270" ? TJpegTransform::Rotate270
                                      : TJpegTransform::None;
            if (turn == TJpegTransform::None) {
                std::fprintf(stderr, "tarvelo-exif: --rotate takes 90, 180 or 270, not %s\n",
                             degrees.c_str());
                return 2;
            }
        } else if (args[i] == "--auto-rotate") {
            upright = true;
        } else if (args[i] == "--break-links") {
            breakLinks = true;
        } else if (args[i].rfind("--", 0) != 0) {
            files.push_back(args[i]);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (upright == turnGiven || files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int status = 0;
    for (const std::string& file : files) {
        try {
            const TPictureKind kind = PictureKindByContent(file);
            if (kind != TPictureKind::Jpeg) {
                Error(file, kind == TPictureKind::None ? "no picture that can be read"
                                                       : std::string("turns JPEG files only; this is a ") +
                                                             KindName(kind) + " picture");
                status = 1;
                continue;
            }
        } catch (const std::exception& e) {
            Error(file, e.what());
            status = 1;
            continue;
        }
        struct stat before {};
        if (!MayReplace(file, breakLinks, before)) {
            status = 1;
            continue;
        }
        try {
            const TTurnOutcome outcome = upright ? UprightJpegFile(file) : TurnJpegFile(file, turn);
            if (outcome == TTurnOutcome::Tagged)
                Error(file,
                      "cannot be turned without loss (an edge that would move is not a whole number of "
                      "blocks); its Orientation tag turns it instead, no pixel changed");
            if (outcome == TTurnOutcome::NotWhole) {
                Error(file,
                      "cannot be turned without loss (an edge that would move is not a whole number of "
                      "blocks); left as it is, its Orientation tag turning it");
                status = 1;
            }
            if (outcome == TTurnOutcome::Turned || outcome == TTurnOutcome::Tagged)
                ReportReplaced(file, before);
        } catch (const std::exception& e) {
            Error(file, e.what());
            status = 1;
        }
    }
    return status;
}

int SetProperties(const std::vector<std::string>& args) {
    std::vector<std::pair<std::string, std::string>> settings;
    bool withThumbnail = false, breakLinks = false;
    std::string file;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--set" && i + 1 < args.size()) {
            const std::string& s = args[++i];
            const size_t eq = s.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "tarvelo-exif: --set takes NAME=VALUE, not %s\n", s.c_str());
                return 2;
            }
            settings.emplace_back(s.substr(0, eq), s.substr(eq + 1));
        } else if (args[i] == "--with-thumbnail") {
            withThumbnail = true;
        } else if (args[i] == "--break-links") {
            breakLinks = true;
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (settings.empty() || file.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Only a JPEG is written: another kind of picture keeps its EXIF block elsewhere.
    try {
        const TPictureKind kind = PictureKindByContent(file);
        if (kind != TPictureKind::Jpeg && kind != TPictureKind::None) {
            std::fprintf(stderr, "tarvelo-exif: %s: --set writes JPEG files only; this is a %s picture\n",
                         file.c_str(), KindName(kind));
            return 2;
        }
    } catch (const std::exception&) {
        // What cannot be opened is reported by the read below.
    }
    struct stat before {};
    if (!MayReplace(file, breakLinks, before)) return 1;
    try {
        TExifInfo info;
        info.SetOnError([](TExifInfo&, int32_t code, bool& allow) {
            if (code == EXIF_ERR_NOT_EXIF) allow = false;  // a picture without EXIF gets a new block
        });
        info.SetImageFileName(file);
        info.SetOnError(nullptr);
        for (const auto& [name, value] : settings) SetProperty(info, name, value);
        info.WriteExif(file, withThumbnail);
    } catch (const std::exception& e) {
        Error(file, e.what());
        return 1;
    }
    ReportReplaced(file, before);
    return 0;
}

// One file's output. With -r (`walked`), a file that holds no picture is left out silently.
TReport DescribeFile(const std::string& file, const std::string& mode, bool walked) {
    TReport report;
    if (walked) {
        try {
            if (PictureKindByContent(file) == TPictureKind::None) {
                report.skipped = true;
                return report;
            }
        } catch (const std::exception&) {
            // Reported by the read below, as for a file given by name.
        }
    }
    if (mode == "entries") {
        ListEntries(file, report);
        return report;
    }
    TExifSummary summary;
    const bool read = Summarise(file, summary, report);
    if (mode == "json")
        AppendJsonSummary(report.out, file, summary);
    else if (read)
        AppendSummary(report.out, summary);
    return report;
}

// Adds the files under `folder`, depth first, each folder's entries in name order. Symbolic
// links to folders are not followed (no loops); links to files are. False when a folder could not
// be read (reported; the walk goes on).
bool Walk(const std::filesystem::path& folder, std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    fs::directory_iterator it(folder, ec);
    bool ok = true;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
    if (ec) {
        std::fflush(stdout);
        std::fprintf(stderr, "tarvelo-exif: %s: %s\n", folder.c_str(), ec.message().c_str());
        ok = false;
    }
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& entry : entries) {
        std::error_code e;
        if (entry.is_symlink(e) ? false : entry.is_directory(e)) {
            if (!Walk(entry.path(), files)) ok = false;
        } else if (entry.is_regular_file(e)) {
            files.push_back(entry.path().string());
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("tarvelo-exif %s\n", TARVELO_VERSION);
        return 0;
    }
    if (!args.empty() && args[0] == "--list-settable") {
        for (const std::string& name : SettableProperties()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (!args.empty() && args[0] == "--thumbnail") {
        if (args.size() != 3) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return WriteThumbnail(args[1], args[2]);
    }
    if (std::find(args.begin(), args.end(), "--rotate") != args.end() ||
        std::find(args.begin(), args.end(), "--auto-rotate") != args.end())
        return TurnFiles(args);
    if (!args.empty() && (args[0] == "--set" || args[0] == "--with-thumbnail" || args[0] == "--break-links"))
        return SetProperties(args);
    std::string mode = "summary";
    bool recursive = false;
    while (!args.empty() && (args[0] == "--entries" || args[0] == "--json" || args[0] == "-r")) {
        if (args[0] == "-r")
            recursive = true;
        else
            mode = args[0].substr(2);
        args.erase(args.begin());
    }
    if (args.empty() || (args[0].rfind("--", 0) == 0 && args[0] != "--")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (args[0] == "--") args.erase(args.begin());

    int status = 0;
    // The files: as given, or with -r each folder walked (depth first, in name order).
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        std::error_code ec;
        if (recursive && std::filesystem::is_directory(arg, ec)) {
            if (!Walk(arg, files)) status = 1;
        } else {
            files.push_back(arg);
        }
    }
    const bool headers = recursive || files.size() > 1;
    bool first = true;
    if (mode == "json") std::fputs("[", stdout);
    // Read on every core, a batch at a time; written in the files' order.
    const size_t threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 64));
    const size_t batch = 32 * threads;
    std::vector<TReport> reports;
    for (size_t from = 0; from < files.size(); from += batch) {
        const size_t count = std::min(batch, files.size() - from);
        reports.assign(count, TReport{});
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next++) < count;) reports[i] = DescribeFile(files[from + i], mode, recursive);
        };
        std::vector<std::thread> workers;
        for (size_t t = 1; t < std::min(threads, count); ++t) workers.emplace_back(work);
        work();
        for (std::thread& w : workers) w.join();
        for (size_t i = 0; i < count; ++i) {
            const TReport& report = reports[i];
            if (report.skipped) continue;
            if (!report.ok) status = 1;
            if (!report.err.empty()) {
                std::fflush(stdout);
                std::fputs(report.err.c_str(), stderr);
            }
            if (mode == "json") {
                if (!first) std::fputs(",\n", stdout);
            } else if (headers) {
                std::printf("== %s\n", files[from + i].c_str());
            }
            first = false;
            std::fwrite(report.out.data(), 1, report.out.size(), stdout);
        }
        std::fflush(stdout);
    }
    if (mode == "json") std::fputs("]\n", stdout);
    return status;
}
