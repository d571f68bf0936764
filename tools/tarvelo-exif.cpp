// tarvelo-exif: the command-line face of the EXIF engine.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "exif/ExifInfo.h"
#include "exif/IptcIim.h"
#include "exif/LosslessTurn.h"
#include "exif/MakerNotes.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/NaturalOrder.h"
#include "summary/CaptionTemplates.h"
#include "summary/ExifSummary.h"
#include "summary/FileExposure.h"
#include "summary/Marks.h"
#include "summary/PictureFile.h"
#include "summary/SetProperty.h"
#include "summary/TagListing.h"
#include "translations/Translations.h"

using namespace tarvelo;

namespace {

const char* const kUsage =
    "usage: tarvelo-exif [--json] FILE...\n"
    "       tarvelo-exif --tags [--json] FILE...\n"
    "       tarvelo-exif --focus [--json] FILE...\n"
    "       tarvelo-exif --exposure [--json] FILE...\n"
    "       tarvelo-exif --entries FILE...\n"
    "       tarvelo-exif -r [--json|--tags|--entries] FOLDER...\n"
    "       tarvelo-exif --thumbnail OUT [--force] FILE\n"
    "       tarvelo-exif --set NAME=VALUE... [--with-thumbnail|--without-thumbnail] [--break-links]\n"
    "                    FILE...\n"
    "       tarvelo-exif --template NAME [--set NAME=VALUE...] FILE...\n"
    "       tarvelo-exif --rotate 90|180|270 [--break-links] FILE...\n"
    "       tarvelo-exif --auto-rotate [--break-links] FILE...\n"
    "\n"
    "  FILE...             the 29 rows of the EXIF summary as label=value lines, as the viewer\n"
    "                      shows them, then map=ADDRESS when the picture has a GPS position\n"
    "  --json FILE...      the same as one JSON array: {\"file\", \"rows\": [[label, value], ...],\n"
    "                      \"map\": address or null} per file\n"
    "  --tags FILE...      every entry by its tag name, GROUP:NAME=VALUE a line, with the groups,\n"
    "                      names and values exiftool gives the standard EXIF tags with its\n"
    "                      options -g1 -n (IFD0, ExifIFD, GPS, InteropIFD, IFD1), and what the\n"
    "                      maker's note holds of the lens, the focus, the AF points, the serial\n"
    "                      number and the shutter count under exiftool's maker groups (Canon,\n"
    "                      Nikon, Sony, FujiFilm, Olympus, Panasonic, Pentax, Apple), the IPTC\n"
    "                      IIM (IPTC) and the XMP (XMP-dc, XMP-photoshop, ...), a list's values\n"
    "                      a line each; a sidecar (.xmp) lists its XMP\n"
    "  --focus [--json] FILE...\n"
    "                      the picture's focus areas from the maker's note (or the EXIF subject\n"
    "                      area): source=RECORD, then area=X Y W H ROLE a line, X and Y the top\n"
    "                      left, all four fractions of the picture as stored (before its\n"
    "                      Orientation), ROLE selected, in-focus or subject; reason=WHY when\n"
    "                      there are none (manual focus, no focus record, or turned after\n"
    "                      shooting: the pixels were turned a quarter since and the record's\n"
    "                      places no longer fit). With --json an object per file: {\"SourceFile\",\n"
    "                      \"Source\", \"Areas\": [{\"X\", \"Y\", \"W\", \"H\", \"Role\"}], \"Reason\"}\n"
    "  --exposure [--json] FILE...\n"
    "                      how the picture is exposed: source=RAW (a RAW file's sensor values\n"
    "                      between its black and white levels), preview (its embedded picture)\n"
    "                      or picture (a JPEG's pixels), then over=R G B ANY ALL and\n"
    "                      under=R G B ANY ALL, the shares in percent of pixels at the top (at\n"
    "                      the bottom) in each channel, in any channel and in all three. With\n"
    "                      --json an object per file: {\"SourceFile\", \"Source\", \"Pixels\",\n"
    "                      \"Over\": {\"Red\", \"Green\", \"Blue\", \"Any\", \"All\"}, \"Under\": {...},\n"
    "                      \"Histogram\": {\"Red\", \"Green\", \"Blue\", \"Luminance\": 256 counts}}\n"
    "  --tags --json FILE...\n"
    "                      the same as one JSON array, an object per file: {\"SourceFile\",\n"
    "                      \"IFD0\": {...}, ...}, numbers as numbers; \"Error\" when the file\n"
    "                      cannot be read, \"Warnings\" when it was read only in part\n"
    "  --entries FILE...   every directory entry of the main image, then of the thumbnail:\n"
    "                      main|thumb, directory kind, tag, type code, count\n"
    "  -r, --recursive FOLDER...\n"
    "                      walks the folders (depth first, in the viewer's natural order) and\n"
    "                      reads every picture found, recognised by its content, in any of the\n"
    "                      faces above; what it skips is said on standard error\n"
    "  --thumbnail OUT [--force] FILE\n"
    "                      writes the file's thumbnail to OUT as JPEG: the embedded one, or the\n"
    "                      picture reduced to fit 160 x 120. An existing OUT is left alone unless\n"
    "                      --force is given; FILE itself never\n"
    "  --set NAME=VALUE... [--with-thumbnail|--without-thumbnail] [--break-links] FILE...\n"
    "                      sets properties (Make, Model, Software, Artist, Copyright,\n"
    "                      ImageDescription, DateTimeOriginal, UserComment, XPTitle, XPAuthor, ...;\n"
    "                      --list-settable names them all; --set may be given several times)\n"
    "                      and writes the EXIF block back into each FILE, its thumbnail made\n"
    "                      again from the written picture (--with-thumbnail makes one for a\n"
    "                      file that has none; --without-thumbnail removes it).\n"
    "                      A value that cannot be written as given (a character the text's code\n"
    "                      page lacks, a date that is no date, a number outside its field) is\n"
    "                      refused and the file left as it was. The file is replaced whole by a\n"
    "                      new one (name, permissions and, where allowed, owner and group kept),\n"
    "                      or left as it was when anything fails. A file with other names (hard\n"
    "                      links) is refused: the other names would keep the old content;\n"
    "                      --break-links writes it all the same. Rating=N (-1 rejected, 0 none, 1 to 5)\n"
    "                      and Label=NAME (Red, Yellow, Green, Blue, Purple; empty: none) go to\n"
    "                      XMP as the viewer writes them: a JPEG's own packet, every other\n"
    "                      picture's sidecar NAME.EXT.xmp (an existing one updated).\n"
    "                      The captions go there too: Title=, Caption=, Headline=, Creator=,\n"
    "                      Rights=, City=, State=, Country=, Location= (empty: removed),\n"
    "                      Keywords=a, b (all replaced), Keywords+=x and Keywords-=y (one added\n"
    "                      or removed, no other touched; \"Places|Japan|Kyoto\" is hierarchical,\n"
    "                      lr:hierarchicalSubject with its leaf among the keywords). A JPEG's\n"
    "                      IPTC IIM is kept in step with its XMP (UTF-8, its digest updated).\n"
    "                      A value may hold variables filled from each file: {Model}, {Lens},\n"
    "                      {City}, {FileName}, {DateTimeOriginal:%Y-%m-%d}, any tag's name\n"
    "  --template NAME [--set NAME=VALUE...] FILE...\n"
    "                      applies the caption template NAME the viewer keeps (in\n"
    "                      ~/.config/tarvelo/caption-templates), its variables filled from each\n"
    "                      file, as --set writes captions; --set given with it goes on top\n"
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
    "  -h, --help          this text\n"
    "\n"
    "Options may come before or after the files; -- ends them. With several files a line\n"
    "\"== FILE\" starts each block. Exit status: 0 when every file was read (or written), 1 when\n"
    "one could not be or the output could not be written, 2 for a usage error.\n";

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
        case TPictureKind::Raw:
            return "RAW";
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
    bool skipped = false;  // -r: no picture, left out (said on stderr)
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

// File names reach JSON as UTF-8; bytes that are not UTF-8 become U+FFFD.
std::string JsonFileName(const std::string& file) {
    return JsonString(file);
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

// ---- every entry by its tag name ----

// The reason an exception gives, as a person reads it: without the engine's class name, and a
// file the engine made beside the picture named as such rather than by its temporary name.
std::string Reason(const std::exception& e, const std::string& file) {
    if (const auto* open = dynamic_cast<const EFOpenError*>(&e); open && open->FileName() != file)
        return std::string("cannot be written: no new file can be made beside it (") +
               std::strerror(open->ErrorNumber()) + ")";
    // The engine's errors carry its class name first.
    constexpr std::string_view kEngine = "TExifInfo: ";
    std::string text = e.what();
    if (text.rfind(kEngine, 0) == 0) text.erase(0, kEngine.size());
    return text;
}

// What one file's --tags gives: its entries (ReadFileTags), or why it gives none.
TTagRecord ReadTags(const std::string& file) {
    try {
        return ReadFileTags(file);
    } catch (const std::exception& e) {
        TTagRecord record;
        record.error = Reason(e, file);
        return record;
    }
}

// How the file is exposed, as text lines or as one JSON object.
void AppendExposure(std::string& out, const std::string& file, const TExposure& e, bool json) {
    using C = TExposureChannel;
    const auto number = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return std::string(buf);
    };
    const C channels[] = {C::Red, C::Green, C::Blue, C::Any, C::All};
    const char* const names[] = {"Red", "Green", "Blue", "Any", "All"};
    if (!json) {
        if (e.Empty()) return;
        out += "source=" + e.source + "\n";
        for (const bool over : {true, false}) {
            out += over ? "over=" : "under=";
            for (size_t i = 0; i < 5; ++i)
                out += (i ? " " : "") + number(over ? e.Over(channels[i]) : e.Under(channels[i]));
            out += "\n";
        }
        return;
    }
    out += "{\"SourceFile\": " + JsonString(file);
    if (!e.Empty()) {
        out += ", \"Source\": " + JsonString(e.source) + ", \"Pixels\": " + std::to_string(e.pixels);
        for (const bool over : {true, false}) {
            out += over ? ", \"Over\": {" : ", \"Under\": {";
            for (size_t i = 0; i < 5; ++i)
                out += std::string(i ? ", " : "") + "\"" + names[i] +
                       "\": " + number(over ? e.Over(channels[i]) : e.Under(channels[i]));
            out += "}";
        }
        out += ", \"Histogram\": {";
        const C shown[] = {C::Red, C::Green, C::Blue, C::Luminance};
        const char* const shownNames[] = {"Red", "Green", "Blue", "Luminance"};
        for (size_t c = 0; c < 4; ++c) {
            out += std::string(c ? ", " : "") + "\"" + shownNames[c] + "\": [";
            const auto& bins = e.Histogram(shown[c]);
            for (size_t b = 0; b < bins.size(); ++b) out += (b ? "," : "") + std::to_string(bins[b]);
            out += "]";
        }
        out += "}";
    }
    out += "}";
}

// The focus areas the file's maker note (or its EXIF subject) gives, as text lines or as one
// JSON object: {"SourceFile", "Source", "Areas": [{"X", "Y", "W", "H", "Role"}], "Reason"}.
void AppendFocus(std::string& out, const std::string& file, const TFocusAreas& focus, bool json) {
    const auto number = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4f", v);
        return std::string(buf);
    };
    if (!json) {
        if (!focus.source.empty()) out += "source=" + focus.source + "\n";
        for (const TFocusArea& a : focus.areas)
            out += "area=" + number(a.x) + " " + number(a.y) + " " + number(a.w) + " " + number(a.h) + " " +
                   a.role + "\n";
        if (!focus.reason.empty()) out += "reason=" + focus.reason + "\n";
        return;
    }
    out += "{\"SourceFile\": " + JsonString(file);
    if (!focus.source.empty()) out += ", \"Source\": " + JsonString(focus.source);
    out += ", \"Areas\": [";
    for (size_t i = 0; i < focus.areas.size(); ++i) {
        const TFocusArea& a = focus.areas[i];
        out += (i ? ", " : "") + std::string("{\"X\": ") + number(a.x) + ", \"Y\": " + number(a.y) +
               ", \"W\": " + number(a.w) + ", \"H\": " + number(a.h) + ", \"Role\": " + JsonString(a.role) +
               "}";
    }
    out += "]";
    if (!focus.reason.empty()) out += ", \"Reason\": " + JsonString(focus.reason);
    out += "}";
}

TFocusAreas ReadFocus(const std::string& file, std::string& error) {
    try {
        TFileStream stream(file, TFileStream::Mode::fmOpenRead);
        if (PictureKindByContent(stream) == TPictureKind::None) {
            error = "not a picture file";
            return {};
        }
        TExifInfo info;
        info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
        if (!ReadPictureExif(stream, info)) return {{}, {}, "no focus record"};
        return ReadMakerNote(info).focus;
    } catch (const std::exception& e) {
        error = Reason(e, file);
    }
    return {};
}

// One line an entry, GROUP:NAME=VALUE, a value's line breaks (and backslashes) escaped.
void AppendTags(std::string& out, const TTagRecord& record) {
    for (const TTagValue& t : record.tags) {
        out += t.group;
        out += ':';
        out += t.name;
        out += '=';
        for (const char c : t.value) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\\')
                out += "\\\\";
            else
                out += c;
        }
        out += '\n';
    }
}

void AppendJsonTags(std::string& out, const std::string& file, const TTagRecord& record) {
    out += "{\"SourceFile\": " + JsonFileName(file);
    if (!record.error.empty()) out += ", \"Error\": " + JsonString(record.error);
    if (!record.warnings.empty()) {
        out += ", \"Warnings\": [";
        for (size_t i = 0; i < record.warnings.size(); ++i)
            out += (i ? ", " : "") + JsonString(record.warnings[i]);
        out += ']';
    }
    // The groups in the order they come; within one, a name given twice keeps its first value,
    // but for IPTC's lists (Keywords, By-line ...) and XMP's arrays, which are an array of their
    // values as exiftool gives them.
    std::vector<std::string> groups;
    for (const TTagValue& t : record.tags)
        if (std::find(groups.begin(), groups.end(), t.group) == groups.end()) groups.push_back(t.group);
    for (const std::string& group : groups) {
        out += ", \"" + group + "\": {";
        std::vector<std::string> seen;
        for (const TTagValue& t : record.tags) {
            if (t.group != group || std::find(seen.begin(), seen.end(), t.name) != seen.end()) continue;
            out += seen.empty() ? "" : ", ";
            seen.push_back(t.name);
            const auto json = [](const std::string& v) { return IsJsonNumber(v) ? v : JsonString(v); };
            std::vector<const TTagValue*> all;
            if ((group == "IPTC" && IsIptcList(t.name)) || group.starts_with("XMP-"))
                for (const TTagValue& other : record.tags)
                    if (other.group == group && other.name == t.name) all.push_back(&other);
            if (all.size() > 1) {
                out += JsonString(t.name) + ": [";
                for (size_t i = 0; i < all.size(); ++i) out += (i ? ", " : "") + json(all[i]->value);
                out += ']';
            } else {
                out += JsonString(t.name) + ": " + json(t.value);
            }
        }
        out += '}';
    }
    out += '}';
}

// ---- the thumbnail ----

// Writes the thumbnail of FILE to OUT: never over FILE, over another existing file only with
// `force`. Written whole beside OUT first, so that a failure leaves no half file.
int WriteThumbnail(const std::string& out, const std::string& file, bool force) {
    struct stat in {
    }, there{};
    const bool exists = ::stat(out.c_str(), &there) == 0;
    if (exists && ::stat(file.c_str(), &in) == 0 && in.st_dev == there.st_dev && in.st_ino == there.st_ino) {
        Error(out, "is the picture itself; its thumbnail is not written over it");
        return 1;
    }
    if (exists && !force) {
        Error(out, "already exists; nothing was written (--force writes over it)");
        return 1;
    }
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
        TScratchFile scratch(out);
        {
            TFileStream stream(scratch.Path(), TFileStream::Mode::fmCreate);
            thumb.SaveToStream(stream);
            stream.Flush();
        }
        // The mode of any new file, as the user's mask gives it.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(scratch.Path().c_str(), 0666 & ~mask);
        // Without --force, put in place only while nothing stands there (link refuses a name taken).
        const int placed = force ? ::rename(scratch.Path().c_str(), out.c_str())
                                 : ::link(scratch.Path().c_str(), out.c_str());
        if (placed != 0) {
            Error(out, errno == EEXIST ? "already exists; nothing was written (--force writes over it)"
                                       : std::string("cannot be written: ") + std::strerror(errno));
            return 1;
        }
    } catch (const std::exception& e) {
        Error(file, Reason(e, file));
        return 1;
    }
    return 0;
}

// ---- writing files ----

// The file is replaced by a new one: other hard links to it would keep the old content. False
// (and said) when it has other names and they are not to be broken.
bool MayReplace(const std::string& file, bool breakLinks, struct stat& before) {
    ::stat(file.c_str(), &before);
    if (MayReplaceFile(file, breakLinks)) return true;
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

// A JPEG to be written, or the reason it is not one (said).
bool IsJpegToWrite(const std::string& file, const char* what) {
    try {
        const TPictureKind kind = PictureKindByContent(file);
        if (kind == TPictureKind::Jpeg) return true;
        Error(file, kind == TPictureKind::None
                        ? std::string("no picture that can be read")
                        : std::string(what) + " JPEG files only; this is a " + KindName(kind) + " picture");
    } catch (const std::exception& e) {
        Error(file, Reason(e, file));
    }
    return false;
}

int TurnFiles(const std::vector<std::string>& files, TJpegTransform turn, bool upright, bool breakLinks) {
    int status = 0;
    for (const std::string& file : files) {
        struct stat before {};
        if (!IsJpegToWrite(file, "turns") || !MayReplace(file, breakLinks, before)) {
            status = 1;
            continue;
        }
        try {
            const TTurnOutcome outcome = WriteOnLatest(
                file, [&] { return upright ? UprightJpegFile(file) : TurnJpegFile(file, turn); });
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
            Error(file, Reason(e, file));
            status = 1;
        }
    }
    return status;
}

// Rating=N and Label=NAME go to XMP as the window writes them (a JPEG's own packet, every other
// format's sidecar), and so do the captions (Title, Caption, Keywords+= ..., a JPEG's IIM kept in
// step); the other names to the EXIF block. Splits them; false (said) for a value that is no
// rating.
bool MarksOf(std::vector<std::pair<std::string, std::string>>& settings, TMarksEdit& edit) {
    for (auto it = settings.begin(); it != settings.end();) {
        if (TakeCaptionAssignment(it->first, it->second, edit.captions)) {
            // A caption field.
        } else if (it->first == "Rating") {
            edit.setRating = true;
            char* end = nullptr;
            const long stars = std::strtol(it->second.c_str(), &end, 10);
            if (it->second.empty() || *end != '\0' || stars < -1 || stars > 5) {
                Error("--set", "Rating is -1 (rejected), 0 (none) or 1 to 5, not \"" + it->second + "\"");
                return false;
            }
            edit.rating = static_cast<int>(stars);
        } else if (it->first == "Label") {
            edit.setLabel = true;
            edit.label = it->second.empty() ? std::nullopt : std::optional<std::string>(it->second);
        } else {
            ++it;
            continue;
        }
        it = settings.erase(it);
    }
    return true;
}

// The fields of the template named `name` in the templates the window keeps; false (said) when
// there is none of that name.
bool TemplateEdit(const std::string& name, TCaptionsEdit& edit) {
    for (const TCaptionTemplate& t : ReadCaptionTemplates(CaptionTemplatesFile()))
        if (t.name == name) {
            edit = t.edit;
            return true;
        }
    Error("--template", "no template named \"" + name + "\" in " + CaptionTemplatesFile());
    return false;
}

int SetProperties(const std::vector<std::string>& files,
                  std::vector<std::pair<std::string, std::string>> settings, const std::string& templateName,
                  bool withThumbnail, bool withoutThumbnail, bool breakLinks) {
    int status = 0;
    TMarksEdit marks;
    // A template's fields first, then what --set says on top of them.
    if (!templateName.empty() && !TemplateEdit(templateName, marks.captions)) return 1;
    if (!MarksOf(settings, marks)) return 1;
    const bool withMarks = marks.Marks() || !marks.captions.Empty();
    for (const std::string& file : files) {
        if (withMarks) {
            try {
                if (PictureKindByContent(file) == TPictureKind::None) {
                    Error(file, "no picture that can be read");
                    status = 1;
                    continue;
                }
                struct stat before {};
                ::stat(file.c_str(), &before);
                if (WriteMarks(file, marks, breakLinks).jpeg) ReportReplaced(file, before);
            } catch (const std::exception& e) {
                Error(file, Reason(e, file));
                status = 1;
                continue;
            }
            if (settings.empty()) continue;
        }
        struct stat before {};
        if (!IsJpegToWrite(file, "--set writes") || !MayReplace(file, breakLinks, before)) {
            status = 1;
            continue;
        }
        try {
            // On what the file holds when it is written: another program's write meanwhile is read
            // again and the properties set on it.
            WriteOnLatest(file, [&] {
                TExifInfo info;
                info.SetOnError([](TExifInfo&, int32_t code, bool& allow) {
                    if (code == EXIF_ERR_NOT_EXIF) allow = false;  // a picture without EXIF gets a new block
                });
                info.SetImageFileName(file);
                info.SetOnError(nullptr);
                // The thumbnail is made again from the written picture, as the viewer's edits do;
                // with --with-thumbnail one is made for a file that had none.
                const bool thumbnail = withThumbnail || (!withoutThumbnail && info.ThmEntrys().Count() > 0);
                for (const auto& [name, value] : settings) SetProperty(info, name, value);
                info.WriteExif(file, thumbnail);
            });
        } catch (const std::exception& e) {
            Error(file, Reason(e, file));
            status = 1;
            continue;
        }
        ReportReplaced(file, before);
    }
    return status;
}

// ---- reading files ----

// One file's output. With -r (`walked`), a file that holds no picture is left out, said on stderr.
TReport DescribeFile(const std::string& file, const std::string& mode, bool walked) {
    TReport report;
    if (walked) {
        try {
            if (PictureKindByContent(file) == TPictureKind::None) {
                report.skipped = true;
                report.err = "tarvelo-exif: " + file + ": skipped: not a picture file\n";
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
    if (mode == "exposure" || mode == "exposure-json") {
        std::string error;
        TExposure exposure;
        try {
            exposure = ReadFileExposure(file, error);
        } catch (const std::exception& e) {
            error = Reason(e, file);
        }
        if (!error.empty()) report.Error(file, error);
        AppendExposure(report.out, file, exposure, mode == "exposure-json");
        return report;
    }
    if (mode == "focus" || mode == "focus-json") {
        std::string error;
        const TFocusAreas focus = ReadFocus(file, error);
        if (!error.empty()) report.Error(file, error);
        AppendFocus(report.out, file, focus, mode == "focus-json");
        return report;
    }
    if (mode == "tags" || mode == "tags-json") {
        const TTagRecord record = ReadTags(file);
        if (!record.error.empty()) report.Error(file, record.error);
        for (const std::string& warning : record.warnings)
            report.err += "tarvelo-exif: " + file + ": " + warning + "\n";
        if (mode == "tags-json")
            AppendJsonTags(report.out, file, record);
        else
            AppendTags(report.out, record);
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

// Adds the files under `folder`, depth first, each folder's entries in natural order. Symbolic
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
        std::fprintf(stderr, "tarvelo-exif: %s: skipped: %s\n", folder.c_str(), ec.message().c_str());
        ok = false;
    }
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return NaturallyBefore(a.path().filename().string(), b.path().filename().string());
    });
    for (const fs::directory_entry& entry : entries) {
        std::error_code e;
        if (entry.is_symlink(e) ? false : entry.is_directory(e)) {
            if (!Walk(entry.path(), files)) ok = false;
        } else if (entry.is_regular_file(e) && !IsOwnTemporary(entry.path().filename().string())) {
            // A write in progress (or one a kill left behind) is no picture of the folder's.
            files.push_back(entry.path().string());
        }
    }
    return ok;
}

// ---- the command line ----

struct TOptions {
    std::string mode = "summary";  // summary, json, entries, tags, tags-json
    bool recursive = false;
    std::string thumbnailOut;
    bool thumbnail = false, force = false;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string templateName;
    bool withThumbnail = false, withoutThumbnail = false, breakLinks = false;
    bool rotate = false, upright = false;
    TJpegTransform turn = TJpegTransform::None;
    bool help = false, version = false, listSettable = false;
    bool json = false, tags = false, entries = false, focus = false, exposure = false;
    std::vector<std::string> files;
};

// A usage error: what was wrong in one line, then where help is.
int Usage(const std::string& what) {
    std::fprintf(stderr, "tarvelo-exif: %s\nTry 'tarvelo-exif --help' for more information.\n", what.c_str());
    return 2;
}

// Reads the options wherever they stand before "--" (an option's value after it or after "=");
// 0 when they make sense, else the exit status of a usage error (said).
int ParseOptions(const std::vector<std::string>& args, TOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--") {
            o.files.insert(o.files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        const bool takesValue =
            arg == "--set" || arg == "--rotate" || arg == "--thumbnail" || arg == "--template";
        if (takesValue && !inlineValue) {
            if (i + 1 >= args.size()) return Usage(arg + " needs a value");
            value = args[++i];
        } else if (!takesValue && inlineValue) {
            return Usage(arg + " takes no value");
        }
        if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--list-settable") {
            o.listSettable = true;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg == "--tags") {
            o.tags = true;
        } else if (arg == "--focus") {
            o.focus = true;
        } else if (arg == "--exposure") {
            o.exposure = true;
        } else if (arg == "--entries") {
            o.entries = true;
        } else if (arg == "-r" || arg == "--recursive") {
            o.recursive = true;
        } else if (arg == "--thumbnail") {
            o.thumbnail = true;
            o.thumbnailOut = value;
        } else if (arg == "--force") {
            o.force = true;
        } else if (arg == "--set") {
            const size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) return Usage("--set takes NAME=VALUE, not " + value);
            o.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (arg == "--template") {
            if (!o.templateName.empty()) return Usage("--template is given twice");
            if (value.empty()) return Usage("--template needs a template's name");
            o.templateName = value;
        } else if (arg == "--with-thumbnail") {
            o.withThumbnail = true;
        } else if (arg == "--without-thumbnail") {
            o.withoutThumbnail = true;
        } else if (arg == "--break-links") {
            o.breakLinks = true;
        } else if (arg == "--rotate") {
            if (o.rotate) return Usage("--rotate is given twice");
            o.rotate = true;
            o.turn = value == "90"    ? TJpegTransform::Rotate90
                     : value == "180" ? TJpegTransform::Rotate180
                     : value == "270" ? TJpegTransform::Rotate270
                                      : TJpegTransform::None;
            if (o.turn == TJpegTransform::None) return Usage("--rotate takes 90, 180 or 270, not " + value);
        } else if (arg == "--auto-rotate") {
            o.upright = true;
        } else {
            return Usage("unknown option " + arg);
        }
    }
    if (o.help || o.version || o.listSettable) return 0;
    // One thing to do.
    const bool sets = !o.settings.empty() || !o.templateName.empty();
    const int writes = (o.thumbnail ? 1 : 0) + (sets ? 1 : 0) + (o.rotate ? 1 : 0) + (o.upright ? 1 : 0);
    if (writes > 1) return Usage("--thumbnail, --set, --rotate and --auto-rotate go one at a time");
    if (writes == 1 && (o.json || o.tags || o.entries || o.recursive))
        return Usage("--json, --tags, --entries and -r read files; they do not go with a write");
    if (o.entries && (o.json || o.tags)) return Usage("--entries goes without --json and --tags");
    if (o.focus && (o.tags || o.entries)) return Usage("--focus goes without --tags and --entries");
    if (writes == 1 && o.focus) return Usage("--focus reads files; it does not go with a write");
    if (o.exposure && (o.tags || o.entries || o.focus))
        return Usage("--exposure goes without --tags, --entries and --focus");
    if (writes == 1 && o.exposure) return Usage("--exposure reads files; it does not go with a write");
    if (o.force && !o.thumbnail) return Usage("--force goes with --thumbnail");
    if ((o.withoutThumbnail || o.withThumbnail) && !sets)
        return Usage(std::string(o.withThumbnail ? "--with-thumbnail" : "--without-thumbnail") +
                     " goes with --set");
    if (o.withoutThumbnail && o.withThumbnail)
        return Usage("--with-thumbnail and --without-thumbnail exclude each other");
    if (o.breakLinks && !sets && !o.rotate && !o.upright)
        return Usage("--break-links goes with --set, --rotate or --auto-rotate");
    if (o.files.empty()) return Usage(o.recursive ? "no folder given" : "no file given");
    if (o.thumbnail && o.files.size() != 1) return Usage("--thumbnail writes the thumbnail of one file");
    o.mode = o.entries    ? "entries"
             : o.focus    ? (o.json ? "focus-json" : "focus")
             : o.exposure ? (o.json ? "exposure-json" : "exposure")
             : o.tags     ? (o.json ? "tags-json" : "tags")
             : o.json     ? "json"
                          : "summary";
    return 0;
}

// Standard output written whole: false (said) when it could not be, a full disk or a closed pipe.
bool OutputWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "tarvelo-exif: standard output: %s\n", std::strerror(errno ? errno : EIO));
    return false;
}

int Describe(const TOptions& o) {
    int status = 0;
    // The files: as given, or with -r each folder walked (depth first, in natural order).
    std::vector<std::string> files;
    for (const std::string& arg : o.files) {
        std::error_code ec;
        if (o.recursive && std::filesystem::is_directory(arg, ec)) {
            if (!Walk(arg, files)) status = 1;
        } else {
            files.push_back(arg);
        }
    }
    const bool json =
        o.mode == "json" || o.mode == "tags-json" || o.mode == "focus-json" || o.mode == "exposure-json";
    const bool headers = o.recursive || files.size() > 1;
    bool first = true;
    if (json) std::fputs("[", stdout);
    // Read on every core, a batch at a time; written in the files' order.
    const size_t threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 64));
    const size_t batch = 32 * threads;
    std::vector<TReport> reports;
    for (size_t from = 0; from < files.size(); from += batch) {
        const size_t count = std::min(batch, files.size() - from);
        reports.assign(count, TReport{});
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next++) < count;)
                reports[i] = DescribeFile(files[from + i], o.mode, o.recursive);
        };
        std::vector<std::thread> workers;
        for (size_t t = 1; t < std::min(threads, count); ++t) workers.emplace_back(work);
        work();
        for (std::thread& w : workers) w.join();
        for (size_t i = 0; i < count; ++i) {
            const TReport& report = reports[i];
            if (!report.err.empty()) {
                std::fflush(stdout);
                std::fputs(report.err.c_str(), stderr);
            }
            if (report.skipped) continue;
            if (!report.ok) status = 1;
            if (json) {
                if (!first) std::fputs(",\n", stdout);
            } else if (headers) {
                std::printf("== %s\n", files[from + i].c_str());
            }
            first = false;
            std::fwrite(report.out.data(), 1, report.out.size(), stdout);
        }
        if (!OutputWritten()) return 1;
    }
    if (json) std::fputs("]\n", stdout);
    return OutputWritten() ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The rows' labels, the engine's texts and its messages in the user's language.
    InstallUserLanguage();
    TOptions o;
    if (const int usage = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), o)) return usage;
    if (o.help) {
        std::fputs(kUsage, stdout);
        return OutputWritten() ? 0 : 1;
    }
    if (o.version) {
        std::printf("tarvelo-exif %s\n", TARVELO_VERSION);
        return OutputWritten() ? 0 : 1;
    }
    if (o.listSettable) {
        for (const std::string& name : SettableProperties()) std::printf("%s\n", name.c_str());
        std::printf("Rating\nLabel\n");
        for (const char* name : {"Title", "Caption", "Headline", "Keywords", "Keywords+", "Keywords-",
                                 "Creator", "Rights", "City", "State", "Country", "Location"})
            std::printf("%s\n", name);
        return OutputWritten() ? 0 : 1;
    }
    // An operation a kill cut short (here or in the window) is finished or taken back first.
    const TRecovered recovered = RecoverInterruptedWork();
    for (const std::string& file : recovered.files)
        std::fprintf(stderr, "tarvelo-exif: %s: put right after an interrupted operation\n", file.c_str());
    for (const std::string& file : recovered.failed)
        std::fprintf(stderr, "tarvelo-exif: %s: an interrupted operation could not be put right yet\n",
                     file.c_str());
    if (o.thumbnail) return WriteThumbnail(o.thumbnailOut, o.files.front(), o.force);
    if (o.rotate || o.upright) return TurnFiles(o.files, o.turn, o.upright, o.breakLinks);
    if (!o.settings.empty() || !o.templateName.empty())
        return SetProperties(o.files, o.settings, o.templateName, o.withThumbnail, o.withoutThumbnail,
                             o.breakLinks);
    return Describe(o);
}
