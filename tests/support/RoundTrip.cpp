/*
 * Compares a file before and after its EXIF block is rewritten into a copy. CheckRoundTrip
 * snapshots the source's entries and trailing bytes, lets the engine write the copy, then reads
 * that copy with a second engine and compares text descriptions of both. Failed checks are
 * collected as messages rather than stopping the run, except where an exception leaves nothing
 * further to compare. The command-line tools run last and judge the copy against the source.
 */
#include "support/RoundTrip.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "exif/ExifInfo.h"
#include "support/TestFiles.h"

namespace tarvelo::test {

namespace {

// An entry as the comparison sees it: kind, tag, type and values (an ASCII value by its length
// and its text up to the zero, a block by its bytes).
std::string Describe(const TEntryItem& e) {
    // Only the tag is in hex; the stream is switched back to decimal for the format and values. An
    // ASCII value's length covers everything stored, so a change in the bytes after its first zero
    // shows up only if it alters the length.
    std::ostringstream out;
    out << int(e.IFDNumber()) << "/" << std::hex << e.Tag() << "/" << std::dec << int(e.Format()) << ":";
    for (int32_t i = 0; i < e.DataCount(); ++i) {
        const TEntryValue& v = e.Data(i);
        if (const auto* n = std::get_if<uint64_t>(&v))
            out << *n << ",";
        else if (const auto* t = std::get_if<AnsiString>(&v))
            out << t->size() << "'" << t->substr(0, t->find('\0')) << "'";
        else {
            const auto& b = std::get<std::unique_ptr<TMemoryStream>>(v)->Bytes();
            out << "[" << std::string(b.begin(), b.end()) << "]";
        }
    }
    return out.str();
}

// Matches by tag alone, whichever directory the entry is in.
bool Ignored(const TEntryItem& e) {
    const uint16_t t = e.Tag();
    return t == 0x8769 || t == 0x8825 || t == 0xA005 || t == 0x0201 || t == 0x0202;
}

}  // namespace

std::vector<std::string> DescribeEntries(const TEntryItems& items) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < items.Count(); ++i)
        if (!Ignored(items[i])) out.push_back(Describe(items[i]));
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// The bytes after the EXIF APP1 segment of an engine's file.
Bytes Tail(const std::string& file, int64_t app1) {
    const Bytes all = ReadFile(file);
    // A negative position means there is no segment; that, and a header or length running past the
    // end of the file, gives an empty result.
    if (app1 < 0 || static_cast<size_t>(app1) + 4 > all.size()) return {};
    const size_t length = (all[static_cast<size_t>(app1) + 2] << 8) | all[static_cast<size_t>(app1) + 3];
    // app1 is the position of the marker, and the length counts its own two bytes but not the
    // marker: a segment at 2 with length 16 ends at 20.
    const size_t end = static_cast<size_t>(app1) + 2 + length;
    return end <= all.size() ? Bytes(all.begin() + static_cast<std::ptrdiff_t>(end), all.end()) : Bytes{};
}

// Keeps the text after the first ": ", or the whole line if there is none. Being a set, it ignores
// how often a message is repeated.
std::set<std::string> ExiftoolWarnings(const std::string& file) {
    const RunResult r = Run({"exiftool", "-validate", "-warning", "-error", "-a", "-s", file});
    std::set<std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Warning", 0) == 0 || line.rfind("Error", 0) == 0)
            out.insert(line.substr(line.find(": ") == std::string::npos ? 0 : line.find(": ") + 2));
    return out;
}

}  // namespace

size_t ExifSegments(const Bytes& jpeg) {
    // Stray bytes before a marker and fill bytes are stepped over, as decoders do.
    size_t n = 0;
    // Starts behind the two-byte SOI and needs four bytes for a marker and its length.
    for (size_t i = 2; i + 4 <= jpeg.size();) {
        // Moving one byte at a time makes FF FF E1 work: the first FF is dropped and the second
        // becomes the marker's prefix.
        if (jpeg[i] != 0xFF || jpeg[i + 1] == 0xFF) {
            ++i;
            continue;
        }
        const uint8_t marker = jpeg[i + 1];
        // Compressed data follows the scan header, and its bytes are not segments.
        if (marker == 0xDA || marker == 0xD9) break;
        // These codes carry no length field, so only the two marker bytes are skipped.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
            continue;
        }
        const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        // Ten bytes are the four of the header plus the six of the signature, which tells EXIF
        // from other APP1 uses such as XMP.
        if (marker == 0xE1 && i + 10 <= jpeg.size() &&
            std::equal(jpeg.begin() + static_cast<std::ptrdiff_t>(i + 4),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(i + 10), "Exif\0\0"))
            ++n;
        // A stated length of 0 or 1 is less than the length field itself; raising it to 2 still
        // steps over that field.
        i += 2 + std::max<size_t>(length, 2);
    }
    return n;
}

RoundTripReport CheckRoundTrip(const std::string& source, const std::string& copy, bool withThumbnail,
                               const std::function<void(TExifInfo&)>& change, bool usePeers) {
    RoundTripReport report;
    TExifInfo original;
    try {
        original.SetImageFileName(source);
    } catch (const std::exception&) {
        // An unreadable source returns with readable false and no problems, so an empty problem
        // list means success only together with readable.
        return report;
    }
    report.readable = true;
    auto problem = [&](const std::string& what) { report.problems.push_back(what); };
    // Both snapshots come before the change callback and the write, which work on this same
    // engine.
    const std::vector<std::string> mainBefore = DescribeEntries(original.Entrys());
    const Bytes tailBefore = Tail(source, original.App1Position());

    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    try {
        if (change) change(original);
        // A false result is noted and the checks go on; an exception ends them, since the copy may
        // be incomplete.
        if (!original.WriteExif(copy, withThumbnail)) problem("WriteExif found no file");
    } catch (const std::exception& e) {
        problem(std::string("WriteExif failed: ") + e.what());
        return report;
    }
    // Taken after the write, so that the copy is held against what the engine had when it wrote,
    // including anything the callback changed.
    const std::vector<std::string> mainWritten = DescribeEntries(original.Entrys());
    const std::vector<std::string> thumbWritten = DescribeEntries(original.ThmEntrys());

    // A fresh engine sees only what is in the copy, not what the first one holds in memory.
    TExifInfo back;
    try {
        back.SetImageFileName(copy);
    } catch (const std::exception& e) {
        problem(std::string("the copy does not read back: ") + e.what());
        return report;
    }
    if (DescribeEntries(back.Entrys()) != mainWritten) problem("main entries differ after reading back");
    // With a callback the entries are expected to differ from the source, so this comparison is
    // left out.
    if (!change && mainWritten != mainBefore) problem("writing changed the main entries");
    // The thumbnail offset tag in the copy decides which rule applies: with it the thumbnail
    // entries must match, without it there must be none.
    const bool thumbnailWritten = back.ThmTagExists(0x0201, eiTIFF);
    if (thumbnailWritten && DescribeEntries(back.ThmEntrys()) != thumbWritten)
        problem("thumbnail entries differ");
    if (!thumbnailWritten && back.ThmEntrys().Count() != 0) problem("thumbnail entries without a thumbnail");
    if (const size_t n = ExifSegments(ReadFile(copy)); n != 1)
        problem("the copy holds " + std::to_string(n) + " EXIF segments");
    // Skipped for a source without an EXIF segment, which has no tail to compare.
    if (original.App1Position() >= 0 && Tail(copy, back.App1Position()) != tailBefore)
        problem("bytes after the APP1 segment changed");
    if (thumbnailWritten) {
        try {
            TJPEGImage thumb;
            back.GetThumbnail(thumb);
            if (thumb.Width() > 160 || thumb.Height() > 120) problem("thumbnail larger than 160 x 120");
        } catch (const std::exception& e) {
            problem(std::string("thumbnail does not decode: ") + e.what());
        }
    }
    if (usePeers) {
        // Messages the source already produced are tolerated; only new ones in the copy count.
        const std::set<std::string> before = ExiftoolWarnings(source), after = ExiftoolWarnings(copy);
        for (const std::string& w : after)
            if (!before.count(w)) problem("exiftool: " + w);
        const RunResult exiv2 = Run({"exiv2", "-pa", copy});
        // The source is tried only when the copy fails, and a source that exiv2 also rejects
        // excuses the copy.
        if (exiv2.status != 0 && Run({"exiv2", "-pa", source}).status == 0)
            problem("exiv2 -pa fails: " + exiv2.err);
    }
    return report;
}

}  // namespace tarvelo::test
