/*
 * Reads and edits one XMP packet held as a tree by the toolkit: Parse fills the tree from text,
 * the getters and setters work on its properties, and Serialize writes it back as XML. The
 * constructor and Parse both run InitOnce first, since the toolkit has to be set up before a
 * packet is created. SerializeFaithfully parses its own output again and compares what Rating and
 * Label give. Properties flattens the tree into rows, named and formatted by the helpers at the
 * top.
 */
#include "XmpPacket.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "rtl/WindowsRating.h"

namespace tarvelo {

namespace {

// Windows writes its namespace with a slash at the end, exiftool without one.
constexpr const char* kMicrosoftPhoto = "http://ns.microsoft.com/photo/1.0/";
constexpr const char* kMicrosoftPhotoBare = "http://ns.microsoft.com/photo/1.0";

// The toolkit is set up once a process, with the namespaces it does not know by itself.
void InitOnce() {
    // Threads that arrive together wait here until both namespaces are registered.
    static std::once_flag once;
    std::call_once(once, [] {
        xmp_init();
        XmpStringPtr prefix = xmp_string_new();
        xmp_register_namespace(kMicrosoftPhoto, "MicrosoftPhoto", prefix);
        xmp_register_namespace(kMicrosoftPhotoBare, "MicrosoftPhoto", prefix);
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

}  // namespace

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
    // The size is checked before the toolkit sees the text, so an oversized packet costs no
    // parsing.
    if (xml.empty() || xml.size() > kMostPacketBytes) return std::nullopt;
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
    std::map<std::pair<std::string, std::string>, size_t> at;  // (schema, property) -> index in out
    // Only leaves are visited: an array or structure shows up through its items and fields, not as
    // an entry of its own.
    XmpIteratorPtr it = xmp_iterator_new(FImpl->xmp, nullptr, nullptr, XMP_ITER_JUSTLEAFNODES);
    if (!it) return out;
    TString schema, path, value;
    uint32_t options = 0;
    while (xmp_iterator_next(it, schema.p, path.p, value.p, &options)) {
        if (options & XMP_PROP_IS_QUALIFIER) continue;
        std::string name = path.str();
        // "dc:subject[2]" is an item of dc:subject; "xmpMM:History[1]/stEvt:action" a field.
        const size_t bracket = name.find('[');
        const std::string top = name.substr(0, bracket);
        // A slash before any bracket marks a field of a plain structure, as in
        // "exif:Flash/exif:Fired"; the next test catches fields inside array items.
        if (top.find('/') != std::string::npos) continue;
        if (bracket != std::string::npos && name.find('/', bracket) != std::string::npos) continue;
        const size_t colon = top.find(':');
        if (colon == std::string::npos || colon + 1 >= top.size()) continue;
        const std::string prefix = top.substr(0, colon);
        std::string local = top.substr(colon + 1);
        local[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(local[0])));
        if (prefix == "MicrosoftPhoto" && local == "Rating") local = "RatingPercent";  // exiftool's name
        // The schema is part of the key, so equal names from different namespaces stay separate
        // rows, while "dc:subject[1]" and "dc:subject[2]" share one.
        const auto key = std::make_pair(schema.str(), top);
        if (const auto found = at.find(key); found != at.end()) {
            out[found->second].value += ", " + value.str();
            continue;
        }
        // The size before the push is the index the new row gets, so this must come before
        // push_back.
        at.emplace(key, out.size());
        out.push_back({GroupOf(prefix), local, ExiftoolValue(value.str())});
    }
    // The iterator is freed by hand, so the loop above must not return early.
    xmp_iterator_free(it);
    return out;
}

std::string LabelName(int number) {
    static constexpr const char* kNames[] = {"Red", "Yellow", "Green", "Blue", "Purple"};
    // Numbers start at 1 and the table at 0: 3 reads kNames[2], "Green".
    return number >= 1 && number <= 5 ? kNames[number - 1] : std::string();
}

}  // namespace tarvelo
