#include "XmpPacket.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include "rtl/WindowsRating.h"

namespace tarvelo {

namespace {

// Windows writes its namespace with a slash at the end, exiftool without one.
constexpr const char* kMicrosoftPhoto = "http://ns.microsoft.com/photo/1.0/";
constexpr const char* kMicrosoftPhotoBare = "http://ns.microsoft.com/photo/1.0";

// The toolkit is set up once a process, with the namespaces it does not know by itself.
void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmp_init();
        XmpStringPtr prefix = xmp_string_new();
        xmp_register_namespace(kMicrosoftPhoto, "MicrosoftPhoto", prefix);
        xmp_register_namespace(kMicrosoftPhotoBare, "MicrosoftPhoto", prefix);
        // Lightroom's and IPTC Core's, which captions use.
        xmp_register_namespace(NS_LIGHTROOM, "lr", prefix);
        xmp_register_namespace(NS_IPTC4XMP, "Iptc4xmpCore", prefix);
        xmp_string_free(prefix);
    });
}

// Owns one toolkit string for the calls that write into it; a copy would free the same pointer
// twice, so copying is deleted.
struct TString {
    XmpStringPtr p = xmp_string_new();
    ~TString() { xmp_string_free(p); }
    TString() = default;
    TString(const TString&) = delete;
    TString& operator=(const TString&) = delete;
    std::string str() const { return std::string(xmp_string_cstr(p), xmp_string_len(p)); }
};

// exiftool's group names for the prefixes that differ from it.
std::string GroupOf(const std::string& prefix) {
    if (prefix == "MicrosoftPhoto") return "XMP-microsoft";
    if (prefix == "Iptc4xmpCore") return "XMP-iptcCore";
    if (prefix == "Iptc4xmpExt") return "XMP-iptcExt";
    return "XMP-" + prefix;
}

// A value as exiftool -n gives it: an XMP date ("2005-09-07T15:07:40-07:00") as exiftool gives
// dates ("2005:09:07 15:07:40-07:00"), a rational ("720000/10000") as its number; any other value
// as it is.
std::string ExiftoolValue(std::string value) {
    if (const size_t slash = value.find('/'); slash != std::string::npos && slash > 0) {
        char* end = nullptr;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        // The first number must end exactly at the slash and the second at the end of the text:
        // "720000/10000" gives "72", while "1/2 mile" or a zero denominator falls through
        // unchanged.
        if (end == value.c_str() + slash) {
            char* dend = nullptr;
            const long long d = std::strtoll(value.c_str() + slash + 1, &dend, 10);
            if (*dend == '\0' && dend != value.c_str() + slash + 1 && d != 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%.15g", double(n) / double(d));
                return text;
            }
        }
    }
    // Gives false when the range runs past the end, so short values need no length check before
    // it.
    const auto digits = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i)
            if (i >= value.size() || !std::isdigit(static_cast<unsigned char>(value[i]))) return false;
        return true;
    };
    if (!digits(0, 4) || value.size() < 10 || value[4] != '-' || !digits(5, 2) || value[7] != '-' ||
        !digits(8, 2))
        return value;
    // A date alone, "2005-09-07", is converted too; longer text counts as a date only when a T
    // follows the day.
    if (value.size() > 10 && value[10] != 'T') return value;
    value[4] = value[7] = ':';
    if (value.size() > 10) value[10] = ' ';
    return value;
}

// exiftool's name of a field of IPTC Core's creator's contact ("Iptc4xmpCore:CreatorContactInfo/
// Iptc4xmpCore:CiAdrCity" is "CreatorCity"); none for any other path.
const char* CreatorContactName(const std::string& path) {
    static constexpr std::string_view kStructure = "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:";
    if (!std::string_view(path).starts_with(kStructure)) return nullptr;
    static const std::map<std::string, const char*, std::less<>> kNames = {
        {"CiAdrExtadr", "CreatorAddress"},   {"CiAdrCity", "CreatorCity"},
        {"CiAdrRegion", "CreatorRegion"},    {"CiAdrPcode", "CreatorPostalCode"},
        {"CiAdrCtry", "CreatorCountry"},     {"CiTelWork", "CreatorWorkTelephone"},
        {"CiEmailWork", "CreatorWorkEmail"}, {"CiUrlWork", "CreatorWorkURL"}};
    const auto found = kNames.find(std::string_view(path).substr(kStructure.size()));
    return found == kNames.end() ? nullptr : found->second;
}

// The end of the tag that starts at `at` (past its '>'), quoted values skipped; npos when cut.
size_t TagEnd(std::string_view xml, size_t at) {
    char quote = 0;
    for (size_t i = at + 1; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The end of the element whose start tag begins at `at`, its nested elements in it; npos when
// the packet is cut or is not well formed.
size_t ElementEnd(std::string_view xml, size_t at) {
    int depth = 0;
    for (size_t i = at; i < xml.size();) {
        if (xml[i] != '<') {
            ++i;
            continue;
        }
        if (xml.substr(i, 4) == "<!--") {
            const size_t end = xml.find("-->", i + 4);
            if (end == std::string_view::npos) return end;
            i = end + 3;
            continue;
        }
        const size_t end = TagEnd(xml, i);
        if (end == std::string_view::npos) return end;
        if (xml[i + 1] == '/')
            --depth;
        else if (xml[end - 2] != '/' && xml[i + 1] != '?' && xml[i + 1] != '!')
            ++depth;
        i = end;
        if (depth == 0) return end;
        if (depth < 0) return std::string_view::npos;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> WithoutRepeatedProperties(std::string_view xml) {
    // The properties of every rdf:Description by their element's name: a second one exactly as
    // the first is dropped; one that differs is a true conflict, left to the caller to refuse.
    std::map<std::string, std::string, std::less<>> seen;
    std::string out;
    size_t copied = 0;
    bool dropped = false;
    for (size_t at = xml.find("<rdf:Description"); at != std::string_view::npos;
         at = xml.find("<rdf:Description", at)) {
        size_t i = TagEnd(xml, at);
        if (i == std::string_view::npos) return std::nullopt;
        if (xml[i - 2] == '/') {
            at = i;
            continue;
        }
        while (true) {
            const size_t open = xml.find('<', i);
            if (open == std::string_view::npos) return std::nullopt;
            if (xml.substr(open, 2) == "</") {
                at = open + 2;
                break;  // the rdf:Description element ends
            }
            if (xml.substr(open, 4) == "<!--") {
                const size_t close = xml.find("-->", open + 4);
                if (close == std::string_view::npos) return std::nullopt;
                i = close + 3;
                continue;
            }
            const size_t end = ElementEnd(xml, open);
            if (end == std::string_view::npos) return std::nullopt;
            size_t nameEnd = open + 1;
            while (nameEnd < end && !std::isspace(static_cast<unsigned char>(xml[nameEnd])) &&
                   xml[nameEnd] != '>' && xml[nameEnd] != '/')
                ++nameEnd;
            const std::string_view name = xml.substr(open + 1, nameEnd - open - 1);
            const std::string_view element = xml.substr(open, end - open);
            if (const auto found = seen.find(name); found == seen.end()) {
                seen.emplace(std::string(name), std::string(element));
            } else if (found->second == element) {
                out.append(xml.substr(copied, open - copied));
                copied = end;
                dropped = true;
            } else {
                return std::nullopt;
            }
            i = end;
        }
    }
    if (!dropped) return std::nullopt;
    out.append(xml.substr(copied));
    return out;
}

struct TXmpPacket::TImpl {
    XmpPtr xmp = nullptr;
    ~TImpl() {
        if (xmp) xmp_free(xmp);
    }
};

TXmpPacket::TXmpPacket() : FImpl(std::make_unique<TImpl>()) {
    InitOnce();
    FImpl->xmp = xmp_new_empty();
}

// Defaulted here, where TImpl is complete, because unique_ptr needs the whole type to delete it.
TXmpPacket::~TXmpPacket() = default;
TXmpPacket::TXmpPacket(TXmpPacket&&) noexcept = default;
TXmpPacket& TXmpPacket::operator=(TXmpPacket&&) noexcept = default;

std::optional<TXmpPacket> TXmpPacket::Parse(std::string_view xml) {
    InitOnce();
    if (xml.empty() || xml.size() > kMostPacketBytes) return std::nullopt;
    // Some writers repeated a property word for word, which the toolkit refuses as a whole (and
    // says so on the standard error): read without the repetitions, nothing is lost.
    const std::optional<std::string> once = WithoutRepeatedProperties(xml);
    if (once) xml = *once;
    TXmpPacket packet;
    if (!xmp_parse(packet.FImpl->xmp, xml.data(), xml.size())) return std::nullopt;
    return packet;
}

std::optional<int> TXmpPacket::Rating() const {
    double value = 0;
    if (xmp_get_property_float(FImpl->xmp, NS_XAP, "Rating", &value, nullptr) && std::isfinite(value)) {
        const long stars = std::lround(value);
        // A finite xmp:Rating decides alone: 4.6 gives 5, and 7 gives none without a look at
        // Windows' percentage.
        if (stars >= -1 && stars <= 5) return static_cast<int>(stars);
        return std::nullopt;
    }
    // Here a value outside 0 to 100 only moves the search on to the other spelling of the
    // namespace.
    for (const char* ns : {kMicrosoftPhoto, kMicrosoftPhotoBare})
        if (xmp_get_property_float(FImpl->xmp, ns, "Rating", &value, nullptr) && std::isfinite(value) &&
            value >= 0 && value <= 100)
            return StarsOfPercent(static_cast<int>(std::lround(value)));
    return std::nullopt;
}

std::optional<std::string> TXmpPacket::Label() const {
    TString value;
    if (!xmp_get_property(FImpl->xmp, NS_XAP, "Label", value.p, nullptr)) return std::nullopt;
    std::string label = value.str();
    if (label.empty()) return std::nullopt;
    return label;
}

// Expects -1 to 5, the range Rating() reads back; the number is written without a check.
void TXmpPacket::SetRating(std::optional<int> rating) {
    if (!rating) {
        xmp_delete_property(FImpl->xmp, NS_XAP, "Rating");
    } else {
        xmp_set_property(FImpl->xmp, NS_XAP, "Rating", std::to_string(*rating).c_str(), 0);
    }
    // Windows' percentage, where the packet has it, follows.
    for (const char* ns : {kMicrosoftPhoto, kMicrosoftPhotoBare}) {
        // Only a spelling already present is updated, so the setter never adds Windows' property
        // to a packet.
        if (!xmp_has_property(FImpl->xmp, ns, "Rating")) continue;
        if (!rating)
            xmp_delete_property(FImpl->xmp, ns, "Rating");
        else
            xmp_set_property(FImpl->xmp, ns, "Rating", std::to_string(PercentOfStars(*rating)).c_str(), 0);
    }
}

void TXmpPacket::SetLabel(const std::optional<std::string>& label) {
    // An empty label is removed rather than stored, matching Label(), which gives none for both.
    if (!label || label->empty()) {
        xmp_delete_property(FImpl->xmp, NS_XAP, "Label");
        return;
    }
    xmp_set_property(FImpl->xmp, NS_XAP, "Label", label->c_str(), 0);
}

const char* const TXmpPacket::kDublinCore = NS_DC;
const char* const TXmpPacket::kPhotoshop = NS_PHOTOSHOP;
const char* const TXmpPacket::kIptcCore = NS_IPTC4XMP;
const char* const TXmpPacket::kLightroom = NS_LIGHTROOM;

std::vector<std::string> TXmpPacket::Items(const char* ns, const char* name) const {
    std::vector<std::string> out;
    TString value;
    uint32_t options = 0;
    if (!xmp_get_property(FImpl->xmp, ns, name, value.p, &options)) return out;
    if (XMP_IS_ARRAY_ALTTEXT(options)) {
        TString language;
        if (xmp_get_localized_text(FImpl->xmp, ns, name, "", "x-default", language.p, value.p, nullptr))
            out.push_back(value.str());
        return out;
    }
    if (!XMP_IS_PROP_ARRAY(options)) {
        if ((options & XMP_PROP_COMPOSITE_MASK) == 0) out.push_back(value.str());
        return out;
    }
    // At most as many items as a packet of kMostPacketBytes could hold.
    for (int32_t i = 1; i <= 65536; ++i) {
        uint32_t itemOptions = 0;
        if (!xmp_get_array_item(FImpl->xmp, ns, name, i, value.p, &itemOptions)) break;
        if ((itemOptions & XMP_PROP_COMPOSITE_MASK) == 0) out.push_back(value.str());
    }
    return out;
}

void TXmpPacket::SetItems(const char* ns, const char* name, TShape shape,
                          const std::vector<std::string>& items) {
    const bool none = items.empty() || (items.size() == 1 && items.front().empty());
    if (shape == TShape::LanguageAlternative && !none) {
        TString value;
        uint32_t options = 0;
        // A property of another shape is made again as the standard's.
        if (xmp_get_property(FImpl->xmp, ns, name, value.p, &options) && !XMP_IS_ARRAY_ALTTEXT(options))
            xmp_delete_property(FImpl->xmp, ns, name);
        xmp_set_localized_text(FImpl->xmp, ns, name, "", "x-default", items.front().c_str(), 0);
        return;
    }
    xmp_delete_property(FImpl->xmp, ns, name);
    if (none) return;
    if (shape == TShape::Simple) {
        xmp_set_property(FImpl->xmp, ns, name, items.front().c_str(), 0);
        return;
    }
    const uint32_t arrayOptions =
        shape == TShape::Ordered ? uint32_t{XMP_PROP_ARRAY_IS_ORDERED} : uint32_t{XMP_PROP_VALUE_IS_ARRAY};
    for (const std::string& item : items)
        xmp_append_array_item(FImpl->xmp, ns, name, arrayOptions, item.c_str(), 0);
}

std::string TXmpPacket::Serialize(bool wrapped, uint32_t padding) const {
    TString out;
    const uint32_t options = wrapped ? 0 : XMP_SERIAL_OMITPACKETWRAPPER;
    // Padding goes only with the wrapper, and a failure gives an empty string, without even the
    // XML declaration.
    if (!xmp_serialize(FImpl->xmp, out.p, options, wrapped ? padding : 0)) return {};
    return wrapped ? out.str() : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + out.str();
}

std::optional<std::string> TXmpPacket::SerializeFaithfully(bool wrapped, uint32_t padding) const {
    std::string xml = Serialize(wrapped, padding);
    // Parse's size limit applies here as well, padding included, so a result over kMostPacketBytes
    // gives none.
    const std::optional<TXmpPacket> again = Parse(xml);
    if (xml.empty() || !again || again->Rating() != Rating() || again->Label() != Label())
        return std::nullopt;
    return xml;
}

std::vector<TXmpPacket::TProperty> TXmpPacket::Properties() const {
    std::vector<TProperty> out;
    std::map<std::pair<std::string, std::string>, size_t> at;  // (schema, name) -> index in out
    XmpIteratorPtr it = xmp_iterator_new(FImpl->xmp, nullptr, nullptr, XMP_ITER_JUSTLEAFNODES);
    if (!it) return out;
    TString schema, path, value;
    uint32_t options = 0;
    while (xmp_iterator_next(it, schema.p, path.p, value.p, &options)) {
        if (options & XMP_PROP_IS_QUALIFIER) continue;
        const std::string name = path.str();
        // "dc:subject[2]" is an item of dc:subject; "xmpMM:History[1]/stEvt:action" a field.
        const size_t bracket = name.find('[');
        const std::string top = name.substr(0, bracket);
        if (top.find('/') != std::string::npos) {
            // The one structure captions carry: the creator's contact, by exiftool's names.
            if (const char* field = CreatorContactName(top))
                out.push_back({"XMP-iptcCore", field, value.str(), {value.str()}});
            continue;
        }
        if (bracket != std::string::npos && name.find('/', bracket) != std::string::npos) continue;
        const size_t colon = top.find(':');
        if (colon == std::string::npos || colon + 1 >= top.size()) continue;
        const std::string prefix = top.substr(0, colon);
        std::string local = top.substr(colon + 1);
        local[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(local[0])));
        if (prefix == "MicrosoftPhoto" && local == "Rating") local = "RatingPercent";  // exiftool's names
        if (prefix == "photoshop" && local == "ICCProfile") local = "ICCProfileName";
        // An item in a language of its own is a property of its own, as exiftool lists it.
        if (bracket != std::string::npos && XMP_HAS_PROP_LANG(options)) {
            TString lang;
            if (xmp_get_property(FImpl->xmp, schema.str().c_str(), (name + "/?xml:lang").c_str(), lang.p,
                                 nullptr)) {
                const std::string language = lang.str();
                if (!language.empty() && language != "x-default") local += "-" + language;
            }
        }
        std::string item = ExiftoolValue(value.str());
        const auto key = std::make_pair(schema.str(), prefix + ":" + local);
        if (const auto found = at.find(key); found != at.end()) {
            TProperty& p = out[found->second];
            p.value += ", " + item;
            p.items.push_back(std::move(item));
            continue;
        }
        at.emplace(key, out.size());
        out.push_back({GroupOf(prefix), local, item, {item}});
    }
    xmp_iterator_free(it);
    return out;
}

std::string LabelName(int number) {
    static constexpr const char* kNames[] = {"Red", "Yellow", "Green", "Blue", "Purple"};
    // Numbers start at 1 and the table at 0: 3 reads kNames[2], "Green".
    return number >= 1 && number <= 5 ? kNames[number - 1] : std::string();
}

}  // namespace tarvelo
