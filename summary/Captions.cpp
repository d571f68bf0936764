#include "summary/Captions.h"

#include "exif/EntryItem.h"
#include "exif/ExifInfo.h"
#include "rtl/Md5.h"
#include "rtl/Stream.h"
#include "summary/Marks.h"
#include "summary/PictureFile.h"

namespace tarvelo {

namespace {

std::string Trimmed(std::string text) {
    const size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string ExifText(const TExifInfo* exif, uint16_t tag) {
    if (!exif) return {};
    const TEntryItem* e = exif->Entrys().Find(tag, eiTIFF);
    return e && e->Format() == ftAscii ? Trimmed(EntryBytes(*e)) : std::string();
}

std::vector<std::string> Split(const std::string& joined) {
    std::vector<std::string> out;
    if (joined.empty()) return out;
    size_t at = 0;
    for (size_t comma; (comma = joined.find(", ", at)) != std::string::npos; at = comma + 2)
        out.push_back(joined.substr(at, comma - at));
    out.push_back(joined.substr(at));
    return out;
}

}  // namespace

TCaptions ReconcileCaptions(const TExifInfo* exif, const TIptcBlock& iim, bool iimChanged,
                            const std::vector<TXmpValue>& xmp) {
    const auto fromXmp = [&](const char* group, const char* name) {
        for (const TXmpValue& v : xmp)
            if (v.group == group && v.name == name) return v.value;
        return std::string();
    };
    const auto fromIim = [&](const char* name) {
        const std::vector<std::string> all = iim.All(name);
        std::string joined;
        for (size_t i = 0; i < all.size(); ++i) joined += (i ? ", " : "") + all[i];
        return joined;
    };
    // The XMP, unless the IIM changed after it (or the XMP has no such value).
    const auto pick = [&](const char* iimName, const char* group, const char* name) {
        const std::string fromI = fromIim(iimName), fromX = fromXmp(group, name);
        if (!fromX.empty() && (fromI.empty() || !iimChanged)) return fromX;
        return fromI.empty() ? fromX : fromI;
    };
    const auto exifFirst = [&](uint16_t tag, const char* iimName, const char* group, const char* name) {
        const std::string e = ExifText(exif, tag);
        return e.find_first_not_of(' ') != std::string::npos ? e : pick(iimName, group, name);
    };
    TCaptions c;
    c.title = pick("ObjectName", "XMP-dc", "Title");
    c.description = exifFirst(0x010e, "Caption-Abstract", "XMP-dc", "Description");
    c.headline = pick("Headline", "XMP-photoshop", "Headline");
    c.creator = exifFirst(0x013b, "By-line", "XMP-dc", "Creator");
    c.rights = exifFirst(0x8298, "CopyrightNotice", "XMP-dc", "Rights");
    c.city = pick("City", "XMP-photoshop", "City");
    c.state = pick("Province-State", "XMP-photoshop", "State");
    c.country = pick("Country-PrimaryLocationName", "XMP-photoshop", "Country");
    c.location = pick("Sub-location", "XMP-iptcCore", "Location");
    // The keywords as a list: the IIM's datasets, or the XMP's bag.
    const std::vector<std::string> iimKeywords = iim.All("Keywords");
    const std::string xmpKeywords = fromXmp("XMP-dc", "Subject");
    c.keywords =
        !xmpKeywords.empty() && (iimKeywords.empty() || !iimChanged) ? Split(xmpKeywords) : iimKeywords;
    if (c.keywords.empty()) c.keywords = Split(xmpKeywords);
    c.hierarchical = Split(fromXmp("XMP-lr", "HierarchicalSubject"));
    return c;
}

TCaptions ReadCaptions(const std::string& fileName, const TExifInfo* exif) {
    TIptcBlock iim;
    bool changed = false;
    try {
        TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
        std::vector<uint8_t> digest;
        const std::vector<uint8_t> bytes = PictureIptcBytes(stream, exif, &digest);
        iim = ReadIptc(bytes);
        if (!bytes.empty() && digest.size() == 16) {
            const auto md5 = Md5(bytes.data(), bytes.size());
            changed = !std::equal(md5.begin(), md5.end(), digest.begin());
        }
    } catch (const std::exception&) {
        // A file that cannot be read has no IIM to give.
    }
    std::vector<TXmpValue> xmp;
    try {
        if (const std::optional<TXmpPacket> packet = ReadPacket(fileName))
            for (TXmpPacket::TProperty& p : packet->Properties())
                xmp.push_back({std::move(p.group), std::move(p.name), std::move(p.value)});
    } catch (const std::exception&) {
        // Nor an XMP packet.
    }
    return ReconcileCaptions(exif, iim, changed, xmp);
}

}  // namespace tarvelo
