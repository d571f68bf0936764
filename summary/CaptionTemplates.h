// What fills a picture's captions in one step: variables taken from its own metadata
// ("{Model}", "{Lens}", "{City}", "{FileName}", "{DateTimeOriginal:%Y-%m-%d}"), named templates
// of caption fields kept in $XDG_CONFIG_HOME/tarvelo/caption-templates (read by the window and
// the tool alike), and short codes replaced by their texts as a caption is typed ("#kt" ->
// "Kyoto Tower", from a tab-separated file). No toolkit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "summary/Captions.h"
#include "summary/ShootingFacts.h"
#include "summary/TagListing.h"

namespace tarvelo {

// What a picture's variables are filled from.
struct TVariableSource {
    std::string fileName;         // the file's path
    std::vector<TTagValue> tags;  // its EXIF, IPTC and XMP tags as ReadFileTags lists them
    TCaptions captions;           // its captions as they are before the edit
    TShootingFacts facts;         // the lens, where only the maker's note names it
};
// Quietly: what cannot be read fills nothing.
TVariableSource ReadVariableSource(const std::string& fileName);

// The text with its variables filled: "{NAME}" is the picture's value of that name (FileName,
// FileStem, Lens, Camera, the caption fields Title, Caption, Headline, Creator, City, State,
// Country, Location, else the first tag of that name: Model, DateTimeOriginal, ISO ...);
// "{NAME:FORMAT}" writes a date's value with strftime's FORMAT (%Y, %m, %d, %H, %M, %S, %B ...).
// A name the picture has no value for gives an empty text; "{{" and "}}" are braces.
std::string FillVariables(const std::string& text, const TVariableSource& source);
bool HasVariables(const TCaptionsEdit& edit);
// The edit with the variables of each of its texts filled from one picture.
TCaptionsEdit FilledEdit(const TCaptionsEdit& edit, const TVariableSource& source);

// A named set of fields, as CaptionsEditLines writes them.
struct TCaptionTemplate {
    std::string name;
    TCaptionsEdit edit;
    bool operator==(const TCaptionTemplate&) const = default;
};
// $XDG_CONFIG_HOME/tarvelo/caption-templates (~/.config/tarvelo/caption-templates).
std::string CaptionTemplatesFile();
// The templates of the file: "[NAME]" heads each, its assignments a line each. None when there is
// no file; what is not a template's line is passed over.
std::vector<TCaptionTemplate> ReadCaptionTemplates(const std::string& file);
// Writes them whole (the file replaced, never left half written); raises what the write raises.
void WriteCaptionTemplates(const std::string& file, const std::vector<TCaptionTemplate>& templates);

// $XDG_CONFIG_HOME/tarvelo/codes.txt: a code, a tab and its text a line.
std::string ReplacementCodesFile();
// The codes of a file ("kt" -> "Kyoto Tower"; a code written "#kt" is the same); none when there is
// no file. At most kMostCodes, of at most 64 bytes each.
std::map<std::string, std::string> ReadReplacementCodes(const std::string& file);
constexpr size_t kMostCodes = 10000;
// The text with each "#CODE" of a known code replaced by its text, where the code ends the text
// or is followed by a character that is no letter, digit or "_".
// With `before` (a position in bytes, as a cursor), only the code that ends just before the
// character at `before - 1` is replaced; `before` is moved with it.
std::string ReplaceCodes(const std::string& text, const std::map<std::string, std::string>& codes);
std::string ReplaceCodeBefore(const std::string& text, size_t& before,
                              const std::map<std::string, std::string>& codes);

}  // namespace tarvelo
