// An XMP packet through the Adobe XMP toolkit (exempi's C interface): parsed from any RDF form
// editors write, its ratings and colour labels read and set, its other properties kept as they
// are, and serialised again. The packet's place in a file is not its business (a JPEG's APP1
// segment: exif/XmpSegment; a sidecar file beside a RAW: summary/Marks). No toolkit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

class TXmpPacket {
  public:
    // An empty packet.
    TXmpPacket();
    ~TXmpPacket();
    TXmpPacket(TXmpPacket&&) noexcept;
    TXmpPacket& operator=(TXmpPacket&&) noexcept;
    TXmpPacket(const TXmpPacket&) = delete;
    TXmpPacket& operator=(const TXmpPacket&) = delete;

    // The packet in `xml` (with or without its <?xpacket?> wrapper); none when it is not XMP or is
    // larger than kMostPacketBytes. A property a writer repeated word for word is read once.
    static std::optional<TXmpPacket> Parse(std::string_view xml);

    // xmp:Rating, a real number as some writers store it ("3.0"), rounded: -1 (rejected) to 5;
    // without it MicrosoftPhoto:Rating's percentage in Windows' steps. None when neither is there
    // (or says something else).
    std::optional<int> Rating() const;
    // xmp:Label ("Red", ...); none when absent or empty.
    std::optional<std::string> Label() const;
    // Sets (or with none removes) xmp:Rating, and MicrosoftPhoto:Rating too where the packet has
    // it; and xmp:Label. Every other property is left as it is.
    void SetRating(std::optional<int> rating);
    void SetLabel(const std::optional<std::string>& label);

    // The namespaces of the properties that carry captions.
    static const char* const kDublinCore;  // dc: title, description, subject, creator, rights
    static const char* const kPhotoshop;   // photoshop: Headline, City, State, Country
    static const char* const kIptcCore;    // Iptc4xmpCore: Location
    static const char* const kLightroom;   // lr: hierarchicalSubject

    // How a property holds its value: a simple text, a language alternative (its default,
    // "x-default", is the text), an ordered array (dc:creator) or a bag (dc:subject).
    enum class TShape { Simple, LanguageAlternative, Ordered, Bag };
    // A property's texts: an array's items in their order, a language alternative's default (else
    // its first), a simple value; none when it is not there.
    std::vector<std::string> Items(const char* ns, const char* name) const;
    // Sets it to `items` in `shape` (none, or one empty text: removed). A language alternative's
    // default is set and its other languages kept.
    void SetItems(const char* ns, const char* name, TShape shape, const std::vector<std::string>& items);

    // The packet as XML. For a file's own packet (`wrapped`): with its <?xpacket?> wrapper and
    // `padding` bytes of white space for editors that write in place; for a sidecar: an XML
    // document without the wrapper.
    std::string Serialize(bool wrapped, uint32_t padding = 0) const;
    // The same, only when it reads back with the same rating and label: a packet whose own
    // namespaces clash with the standard ones (a damaged one) can serialise into XML that others
    // would read otherwise; none then, and nothing is to be written.
    std::optional<std::string> SerializeFaithfully(bool wrapped, uint32_t padding = 0) const;

    // The properties it has, as exiftool names them: the group ("XMP-" and the namespace's
    // prefix: XMP-xmp, XMP-dc, XMP-lr, XMP-microsoft, ...), the name (the property's, its first
    // letter upper case; a language alternative's other languages as "Title-de-CH", its default
    // as "Title"; photoshop:ICCProfile as ICCProfileName), the value (an array's items joined by
    // ", ") and the items (an array's, each as exiftool gives it; a single value's one). Fields of
    // structures are left out.
    struct TProperty {
        std::string group;
        std::string name;
        std::string value;
        std::vector<std::string> items{};
    };
    std::vector<TProperty> Properties() const;

    static constexpr size_t kMostPacketBytes = size_t{1} << 20;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The packet without the properties an rdf:Description repeats word for word (the toolkit refuses
// such a packet whole); none when there are none, when one is repeated with another value, or
// when the packet is not well formed.
std::optional<std::string> WithoutRepeatedProperties(std::string_view xml);

// A colour label's name for the keys' numbers 1-5 (Red, Yellow, Green, Blue, Purple: the names
// Adobe's and darktable's defaults use); empty for another number.
std::string LabelName(int number);

}  // namespace tarvelo
