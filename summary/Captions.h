// The words that go with a picture, as editors read them: its title, caption, keywords, creator,
// copyright and place, from its EXIF block, its IPTC IIM and its XMP, reconciled as the Metadata
// Working Group's guidance and exiftool's MWG tags do: EXIF's description, artist and copyright
// first where they are not blank; then the XMP, unless the IIM's digest (the MD5 of the IIM a
// writer of both stored) shows the IIM was changed after it; else the IIM. No toolkit.
#pragma once

#include <string>
#include <vector>

#include "exif/IptcIim.h"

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
// arrays joined by ", ".
struct TXmpValue {
    std::string group, name, value;
};

// `iimChanged`: the IIM has a digest and it is not the IIM's (changed after the XMP was written).
TCaptions ReconcileCaptions(const TExifInfo* exif, const TIptcBlock& iim, bool iimChanged,
                            const std::vector<TXmpValue>& xmp);

// A file's captions: its EXIF block, the IIM of a JPEG's Photoshop block (or a TIFF's entry) with
// its digest checked, the XMP where the window reads it (a sidecar's, else the file's own).
TCaptions ReadCaptions(const std::string& fileName, const TExifInfo* exif);

}  // namespace tarvelo
