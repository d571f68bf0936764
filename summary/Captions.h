// The words that go with a picture, as editors read them: its title, caption, keywords, creator,
// copyright and place, from its EXIF block, its IPTC IIM and its XMP, reconciled as the Metadata
// Working Group's guidance and exiftool's MWG tags do: EXIF's description, artist and copyright
// first where they are not blank; then the XMP, unless the IIM's digest (the MD5 of the IIM a
// writer of both stored) shows the IIM was changed after it; else the IIM. No toolkit.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exif/IptcIim.h"
#include "xmp/XmpPacket.h"

namespace tarvelo {

class TExifInfo;

struct TCaptions {
    std::string title, description, headline, creator, rights, city, state, country, location;
    std::vector<std::string> keywords;
    std::vector<std::string> hierarchical;  // lr:hierarchicalSubject ("Places|Japan|Kyoto")
    bool Empty() const {
        return title.empty() && description.empty() && headline.empty() && keywords.empty() &&
               creator.empty();
    }
};

// One property of the XMP as the tag listing names it (group "XMP-dc", name "Subject"), its
// arrays joined by ", " and as their items (none given: the joined value split at ", ").
struct TXmpValue {
    std::string group, name, value;
    std::vector<std::string> items{};
};

// `iimChanged`: the IIM has a digest and it is not the IIM's (changed after the XMP was written).
TCaptions ReconcileCaptions(const TExifInfo* exif, const TIptcBlock& iim, bool iimChanged,
                            const std::vector<TXmpValue>& xmp);

// A file's captions: its EXIF block, the IIM of a JPEG's Photoshop block (or a TIFF's entry) with
// its digest checked, the XMP where the window reads it (a sidecar's, else the file's own).
TCaptions ReadCaptions(const std::string& fileName, const TExifInfo* exif);
// The same with the file's EXIF block read here.
TCaptions ReadCaptions(const std::string& fileName);

// The fields a caption edit sets, each written to its XMP property and its IIM dataset.
enum class TCaptionField { Title, Description, Headline, Creator, Rights, City, State, Country, Location };
// A field's text in a reading of the captions.
const std::string& CaptionText(const TCaptions& captions, TCaptionField field);

// What a caption edit changes: fields set (an empty text clears one), the keywords replaced
// (`setKeywords`), or keywords added and removed, each touching no other keyword. A keyword with
// "|" ("Places|Japan|Kyoto") is hierarchical: written to lr:hierarchicalSubject, its leaf ("Kyoto")
// to dc:subject and the IIM. A text may hold variables ("{Model}", "{DateTimeOriginal:%Y-%m-%d}"),
// filled from each picture's own metadata when it is written (CaptionTemplates.h).
struct TCaptionsEdit {
    std::map<TCaptionField, std::string> set;
    bool setKeywords = false;
    std::vector<std::string> keywords;
    std::vector<std::string> add, remove;
    bool Empty() const { return set.empty() && !setKeywords && add.empty() && remove.empty(); }
    bool operator==(const TCaptionsEdit&) const = default;
};

// A field's name as scripts give it ("Title", "Caption", "Headline", "Creator", "Rights", "City",
// "State", "Country", "Location"; "Description" and "CopyrightNotice" are taken too); none for
// another name.
std::optional<TCaptionField> CaptionFieldNamed(const std::string& name);
std::string CaptionFieldName(TCaptionField field);
// Takes one assignment of a script's or a template's ("Title=...", "Keywords=a, b",
// "Keywords+=x", "Keywords-=y"; the name with its sign, the value) into the edit; false when the
// name is no caption field's. Keywords are split at commas.
bool TakeCaptionAssignment(const std::string& name, const std::string& value, TCaptionsEdit& edit);

// The edit as lines ("Title=...", "Keywords+=x"; a new line in a text as "\n", a backslash as
// "\\"), as records and templates keep it, and back.
std::string CaptionsEditLines(const TCaptionsEdit& edit);
TCaptionsEdit CaptionsEditFromLines(const std::string& lines);

// A picture's keywords as a person edits them: each keyword, or in its place the hierarchical
// paths that end in it ("Places|Japan|Kyoto" for "Kyoto"), and any path whose leaf is missing
// from the keywords. An edit made from these touches only what was changed in them.
std::vector<std::string> ShownKeywords(const TCaptions& captions);

// A picture's keywords after the edit: `keywords` (dc:subject) and `hierarchical`
// (lr:hierarchicalSubject) as they are, changed as the edit says.
void ApplyKeywords(const TCaptionsEdit& edit, std::vector<std::string>& keywords,
                   std::vector<std::string>& hierarchical);

// Writes an edit (its variables filled) into a packet, and gives the IIM changes that keep the
// IIM in step with it: the same texts, and the keywords as the packet has them after it. The
// keywords it starts from are read as ReconcileCaptions reads them (`iimChanged` as there).
// With `back`, the edit that puts back what it changes (each field's text before, the keywords
// before), for finishing an undo that a kill cut short.
std::vector<TIptcChange> ApplyCaptions(const TCaptionsEdit& edit, TXmpPacket& packet, const TIptcBlock& iim,
                                       bool iimChanged, TCaptionsEdit* back = nullptr);

}  // namespace tarvelo
