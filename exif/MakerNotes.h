// The maker's note (the Exif directory's 0x927C entry) read: the layouts of Canon, Nikon, Sony
// and Minolta, Fujifilm, Olympus and OM System, Panasonic, Pentax and Apple, each with its own
// header and its own rule for where the offsets of its values count from, walked through the same
// entry model as the main directories and bounded the same way. What is decoded is given by
// exiftool's group and tag names with the values `exiftool -n` gives, and the camera's focus
// areas are placed on the picture. A note that is damaged or of another maker gives nothing and
// changes nothing else of the read. No toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelo {

class TExifInfo;

// One decoded tag: exiftool's family-1 group ("Canon", "Nikon", "FujiFilm" ...), its name and
// its value as `exiftool -n` prints it (numbers joined by spaces, a text as written).
struct TMakerTag {
    std::string group;
    std::string name;
    std::string value;
};

// A focus area on the picture as stored (before its Orientation is applied): the top left and
// the size as fractions of the picture's width and height.
struct TFocusArea {
    double x = 0, y = 0, w = 0, h = 0;
    // "selected" (the point the camera or the photographer chose), "in-focus" (a point the
    // camera found sharp), "subject" (a subject the camera or phone detected).
    std::string role;
};

struct TFocusAreas {
    // The record the areas come from ("Canon AFInfo2", "EXIF SubjectArea" ...); empty when none.
    std::string source;
    std::vector<TFocusArea> areas;
    // Why there are none: "manual focus", "no focus record", "turned after shooting" (the
    // picture's pixels were turned a quarter since, and the record's places no longer fit them).
    std::string reason;
    // The width over the height of the frame the record's places are in, where the record says
    // it (Canon's and Nikon's AF image, Sony's picture size); 0 when it does not.
    double frameAspect = 0;
};

struct TMakerNote {
    // The note's layout by its group name; empty when none was read.
    std::string maker;
    std::vector<TMakerTag> tags;
    // The lens as the note names it (empty when it does not), for a line of shooting facts.
    std::string lens;
    // The ISO speed as the note gives it (0 when it does not), for a camera whose EXIF block has
    // none: Canon's CameraISO, else its BaseISO times AutoISO; Nikon's ISO.
    double iso = 0;
    TFocusAreas focus;
};

// The maker's note of the block `info` has read (its Make and Model choose the layout), and the
// focus areas from it or, where it has none, from the standard SubjectArea and SubjectLocation.
// Never throws; a note that cannot be read gives an empty maker.
TMakerNote ReadMakerNote(const TExifInfo& info);

// The most entries read from one directory of a note, and the most directories followed.
constexpr int kMostNoteEntries = 512;
constexpr int kMostNoteDirectories = 16;

// A number as exiftool (Perl) prints it: integers whole, others to 15 significant digits.
std::string ExiftoolNumber(double v);

}  // namespace tarvelo
