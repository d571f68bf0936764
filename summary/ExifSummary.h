// The EXIF summary of the picture on show: a fixed list of 29 rows (Japanese label, value text),
// the GPS position in signed decimal degrees and the map link. Plain logic without a toolkit: the
// window only shows what this computes, and tarvelo-exif prints it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "rtl/Text.h"

namespace tarvelo {

class TExifInfo;
class TStream;

struct TSummaryRow {
    String label;
    String value;
};

// The map button: enabled, and the address it opens.
struct TMapLink {
    bool enabled = false;
    String address;
};

// The value 999.0 stands for an absent coordinate; no valid coordinate takes it.
constexpr double kNoCoordinate = 999.0;

class TExifSummary {
  public:
    static constexpr int kRowCount = 29;
    // The labels in the installed language (kept from the first call on).
    static const std::array<String, kRowCount>& Labels();
    // The engine's property (as SetProperty names it) that row `row` shows and that can be written
    // from it; empty for a row that is not edited (a computed value, a coordinate).
    static const char* EditableProperty(int row);

    // The list is empty until the first Reset.
    const std::vector<TSummaryRow>& Rows() const { return FRows; }
    const TMapLink& MapLink() const { return FMapLink; }

    // The 29 labels with empty values.
    void Reset();
    // Fills the rows for the file in row order and sets the map link. Raises nothing: a row that
    // cannot be read stays empty and every other row still fills; a block read only in part
    // shows what was read. The map link is disabled and cleared first, so it only ever opens the
    // position of this picture, and it needs both coordinates.
    void Fill(const std::string& fileName);
    // The same for a picture's stream (read from its start; the caller keeps it open).
    void Fill(TStream& stream);
    // The same for an engine that has read its block already (its OnError handler is kept).
    void Fill(TExifInfo& info);

    // "%12.8f" of a coordinate, and the address of the web map for a position.
    static String CoordinateText(double degrees);
    static String MapAddress(double latitude, double longitude);
    // The same from the two coordinates' texts (CoordinateText's, blanks allowed around them).
    static String MapAddressOf(const String& latitudeText, const String& longitudeText);
    // The map service's host: a build setting.
    static const char* MapHost();
    // The map's language (its hl parameter): "ja" for the source texts' readers, else the
    // installed language.
    static std::string MapLanguage();

  private:
    // What every Fill does first: the 29 rows present, no map link.
    void BeginFilling();
    void FillRows(TExifInfo& info);
    void SetValue(int row, const String& value);

    std::vector<TSummaryRow> FRows;
    TMapLink FMapLink;
};

}  // namespace tarvelo
