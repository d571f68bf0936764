#include "summary/Captions.h"

#include <algorithm>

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
    // A property by its name; a language alternative without a default by its first language
    // ("Title-en-US").
    const auto xmpValue = [&](const char* group, const char* name) -> const TXmpValue* {
        for (const TXmpValue& v : xmp)
            if (v.group == group && v.name == name) return &v;
        const std::string language = std::string(name) + "-";
        for (const TXmpValue& v : xmp)
            if (v.group == group && v.name.starts_with(language)) return &v;
        return nullptr;
    };
    const auto fromXmp = [&](const char* group, const char* name) {
        const TXmpValue* v = xmpValue(group, name);
        return v ? v->value : std::string();
    };
    const auto listFromXmp = [&](const char* group, const char* name) {
        const TXmpValue* v = xmpValue(group, name);
        if (!v) return std::vector<std::string>{};
        return v->items.empty() ? Split(v->value) : v->items;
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
    const std::vector<std::string> xmpKeywords = listFromXmp("XMP-dc", "Subject");
    c.keywords = !xmpKeywords.empty() && (iimKeywords.empty() || !iimChanged) ? xmpKeywords : iimKeywords;
    if (c.keywords.empty()) c.keywords = xmpKeywords;
    c.hierarchical = listFromXmp("XMP-lr", "HierarchicalSubject");
    return c;
}

TCaptions ReadCaptions(const std::string& fileName) {
    TExifInfo info;
    bool read = false;
    try {
        TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
        read = ReadPictureExifQuietly(stream, info);
    } catch (const std::exception&) {
        // No block: the IIM and the XMP are read all the same.
    }
    return ReadCaptions(fileName, read ? &info : nullptr);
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
                xmp.push_back(
                    {std::move(p.group), std::move(p.name), std::move(p.value), std::move(p.items)});
    } catch (const std::exception&) {
        // Nor an XMP packet.
    }
    return ReconcileCaptions(exif, iim, changed, xmp);
}

namespace {

struct TFieldPlace {
    TCaptionField field;
    const char* name;
    const char* ns;
    const char* property;
    TXmpPacket::TShape shape;
    int dataset;                   // record 2's
    std::string TCaptions::*read;  // where a reading holds it
};

const TFieldPlace kFields[] = {
    {TCaptionField::Title, "Title", TXmpPacket::kDublinCore, "title", TXmpPacket::TShape::LanguageAlternative,
     5, &TCaptions::title},
    {TCaptionField::Description, "Caption", TXmpPacket::kDublinCore, "description",
     TXmpPacket::TShape::LanguageAlternative, 120, &TCaptions::description},
    {TCaptionField::Headline, "Headline", TXmpPacket::kPhotoshop, "Headline", TXmpPacket::TShape::Simple, 105,
     &TCaptions::headline},
    {TCaptionField::Creator, "Creator", TXmpPacket::kDublinCore, "creator", TXmpPacket::TShape::Ordered, 80,
     &TCaptions::creator},
    {TCaptionField::Rights, "Rights", TXmpPacket::kDublinCore, "rights",
     TXmpPacket::TShape::LanguageAlternative, 116, &TCaptions::rights},
    {TCaptionField::City, "City", TXmpPacket::kPhotoshop, "City", TXmpPacket::TShape::Simple, 90,
     &TCaptions::city},
    {TCaptionField::State, "State", TXmpPacket::kPhotoshop, "State", TXmpPacket::TShape::Simple, 95,
     &TCaptions::state},
    {TCaptionField::Country, "Country", TXmpPacket::kPhotoshop, "Country", TXmpPacket::TShape::Simple, 101,
     &TCaptions::country},
    {TCaptionField::Location, "Location", TXmpPacket::kIptcCore, "Location", TXmpPacket::TShape::Simple, 92,
     &TCaptions::location},
};

const TFieldPlace& PlaceOf(TCaptionField field) {
    for (const TFieldPlace& p : kFields)
        if (p.field == field) return p;
    return kFields[0];
}

}  // namespace

const std::string& CaptionText(const TCaptions& captions, TCaptionField field) {
    return captions.*PlaceOf(field).read;
}

namespace {

std::string TrimmedSpaces(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// Keywords typed as one text: split at commas (and the Japanese "、"), trimmed, the empty ones left out.
std::vector<std::string> KeywordList(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    auto flush = [&] {
        std::string k = TrimmedSpaces(current);
        if (!k.empty() && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(std::move(k));
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            flush();
        } else if (text.compare(i, 3, "\xe3\x80\x81") == 0) {
            flush();
            i += 2;
        } else {
            current += text[i];
        }
    }
    flush();
    return out;
}

std::string JoinedKeywords(const std::vector<std::string>& keywords) {
    std::string out;
    for (size_t i = 0; i < keywords.size(); ++i) out += (i ? ", " : "") + keywords[i];
    return out;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string LeafOf(const std::string& keyword) {
    const size_t bar = keyword.rfind('|');
    return TrimmedSpaces(bar == std::string::npos ? keyword : keyword.substr(bar + 1));
}

template <class T>
void AddOnce(std::vector<T>& list, const T& item) {
    if (!item.empty() && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

std::optional<TCaptionField> CaptionFieldNamed(const std::string& name) {
    for (const TFieldPlace& p : kFields)
        if (name == p.name) return p.field;
    if (name == "Description") return TCaptionField::Description;
    if (name == "CopyrightNotice") return TCaptionField::Rights;
    return std::nullopt;
}

std::string CaptionFieldName(TCaptionField field) {
    return PlaceOf(field).name;
}

bool TakeCaptionAssignment(const std::string& name, const std::string& value, TCaptionsEdit& edit) {
    if (name == "Keywords") {
        edit.setKeywords = true;
        edit.keywords = KeywordList(value);
        edit.add.clear();
        edit.remove.clear();
        return true;
    }
    if (name == "Keywords+" || name == "Keywords-") {
        for (const std::string& k : KeywordList(value)) {
            std::vector<std::string>& to = name.back() == '+' ? edit.add : edit.remove;
            std::vector<std::string>& from = name.back() == '+' ? edit.remove : edit.add;
            from.erase(std::remove(from.begin(), from.end(), k), from.end());
            AddOnce(to, k);
        }
        return true;
    }
    const std::optional<TCaptionField> field = CaptionFieldNamed(name);
    if (!field) return false;
    edit.set[*field] = value;
    return true;
}

std::string CaptionsEditLines(const TCaptionsEdit& edit) {
    std::string lines;
    for (const auto& [field, value] : edit.set)
        lines += CaptionFieldName(field) + "=" + Escaped(value) + "\n";
    if (edit.setKeywords) lines += "Keywords=" + Escaped(JoinedKeywords(edit.keywords)) + "\n";
    // One keyword a line: a keyword may hold a comma only where it is not split again.
    for (const std::string& k : edit.add) lines += "Keywords+=" + Escaped(k) + "\n";
    for (const std::string& k : edit.remove) lines += "Keywords-=" + Escaped(k) + "\n";
    return lines;
}

TCaptionsEdit CaptionsEditFromLines(const std::string& lines) {
    TCaptionsEdit edit;
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        TakeCaptionAssignment(line.substr(0, eq), Unescaped(line.substr(eq + 1)), edit);
    }
    return edit;
}

std::vector<std::string> ShownKeywords(const TCaptions& captions) {
    std::vector<std::string> shown;
    std::vector<bool> placed(captions.hierarchical.size(), false);
    for (const std::string& k : captions.keywords) {
        bool path = false;
        for (size_t i = 0; i < captions.hierarchical.size(); ++i)
            if (LeafOf(captions.hierarchical[i]) == k) {
                if (!placed[i]) AddOnce(shown, captions.hierarchical[i]);
                placed[i] = path = true;
            }
        if (!path) AddOnce(shown, k);
    }
    for (size_t i = 0; i < captions.hierarchical.size(); ++i)
        if (!placed[i]) AddOnce(shown, captions.hierarchical[i]);
    return shown;
}

void ApplyKeywords(const TCaptionsEdit& edit, std::vector<std::string>& keywords,
                   std::vector<std::string>& hierarchical) {
    if (edit.setKeywords) {
        keywords.clear();
        hierarchical.clear();
    }
    const auto add = [&](const std::string& k) {
        if (k.find('|') != std::string::npos) AddOnce(hierarchical, k);
        AddOnce(keywords, LeafOf(k));
    };
    for (const std::string& k : edit.keywords) add(k);
    for (const std::string& k : edit.remove) {
        const std::string leaf = LeafOf(k);
        if (k.find('|') != std::string::npos) {
            hierarchical.erase(std::remove(hierarchical.begin(), hierarchical.end(), k), hierarchical.end());
        } else {
            // A plain keyword takes its paths with it: they would bring it back in an editor.
            hierarchical.erase(std::remove_if(hierarchical.begin(), hierarchical.end(),
                                              [&](const std::string& h) { return LeafOf(h) == leaf; }),
                               hierarchical.end());
        }
        // The leaf stays while another path still ends in it.
        if (std::none_of(hierarchical.begin(), hierarchical.end(),
                         [&](const std::string& h) { return LeafOf(h) == leaf; }))
            keywords.erase(std::remove(keywords.begin(), keywords.end(), leaf), keywords.end());
    }
    for (const std::string& k : edit.add) add(k);
}

std::vector<TIptcChange> ApplyCaptions(const TCaptionsEdit& edit, TXmpPacket& packet, const TIptcBlock& iim,
                                       bool iimChanged, TCaptionsEdit* back) {
    std::vector<TIptcChange> changes;
    for (const auto& [field, value] : edit.set) {
        const TFieldPlace& place = PlaceOf(field);
        if (back) {
            // The text before: the packet's, else the IIM's.
            std::vector<std::string> was = packet.Items(place.ns, place.property);
            if (was.empty())
                for (const TIptcValue& v : iim.values)
                    if (v.record == 2 && v.dataset == place.dataset) was.push_back(v.value);
            back->set[field] = was.empty() ? std::string() : was.front();
        }
        packet.SetItems(place.ns, place.property, place.shape, {value});
        changes.push_back({place.dataset, {value}});
    }
    if (edit.setKeywords || !edit.add.empty() || !edit.remove.empty()) {
        const std::vector<std::string> fromXmp = packet.Items(TXmpPacket::kDublinCore, "subject");
        const std::vector<std::string> fromIim = iim.All("Keywords");
        std::vector<std::string> keywords =
            !fromXmp.empty() && (fromIim.empty() || !iimChanged) ? fromXmp : fromIim;
        std::vector<std::string> hierarchical = packet.Items(TXmpPacket::kLightroom, "hierarchicalSubject");
        if (back) {
            back->setKeywords = true;
            back->keywords = keywords;
            back->keywords.insert(back->keywords.end(), hierarchical.begin(), hierarchical.end());
        }
        ApplyKeywords(edit, keywords, hierarchical);
        packet.SetItems(TXmpPacket::kDublinCore, "subject", TXmpPacket::TShape::Bag, keywords);
        packet.SetItems(TXmpPacket::kLightroom, "hierarchicalSubject", TXmpPacket::TShape::Bag, hierarchical);
        changes.push_back({25, keywords});
    }
    return changes;
}

}  // namespace tarvelo
