#include "LosslessTurn.h"

#include <cstdlib>

#include "ExifError.h"
#include "ExifInfo.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/Stream.h"

namespace tarvelo {

namespace {

std::vector<uint8_t> ReadAll(const std::string& fileName) {
    TFileStream in(fileName, TFileStream::Mode::fmOpenRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(in.Size()));
    in.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

// The file's EXIF block; false when it has none. What the engine would report (an entry that is
// not there) is taken quietly: its default serves.
bool ReadExif(const std::string& fileName, TExifInfo& info) {
    bool none = false;
    info.SetOnError([&none](TExifInfo&, int32_t code, bool& allow) {
        if (code == EXIF_ERR_NOT_EXIF) none = true;
        allow = false;
    });
    info.SetImageFileName(fileName);
    return !none;
}

TJpegTransform OrientationOf(TExifInfo& info) {
    const int value = static_cast<int>(info.Orientation());
    return value >= 1 && value <= 8 ? static_cast<TJpegTransform>(value) : TJpegTransform::None;
}

// Sets a SHORT (or LONG) entry to one value, its type kept where the value fits it.
void SetNumber(TEntryItem& entry, uint32_t value) {
    const uint8_t format = entry.Format() == ftLong || value > 0xFFFF ? ftLong : ftShort;
    entry.Clear();
    entry.AddData(uint64_t{value}, format);
}

uint32_t NumberOf(const TEntryItem& entry) {
    return entry.Format() == ftLong ? entry.GetULongData(0) : entry.GetUShortData(0);
}

// The file's pixels turned by `pixels` (from the stored picture to the one to be shown), with
// Orientation 1; or, where that cannot be done whole, the tag set to `pixels` instead. `tag` is
// the Orientation the file has now.
TTurnOutcome Apply(const std::string& fileName, TJpegTransform pixels, TJpegTransform tag) {
    if (pixels == tag && pixels == TJpegTransform::None) return TTurnOutcome::Unchanged;
    const std::vector<uint8_t> original = ReadAll(fileName);
    // The dimensions the block gives, as the file has them now (libjpeg-turbo adjusts those of
    // the block it copies, in its own way: they are set here from these).
    uint32_t oldWidth = 0, oldHeight = 0;
    {
        TExifInfo before;
        if (ReadExif(fileName, before)) {
            const TEntryItem* w = before.Entrys().Find(tags::PixelXDimension);
            const TEntryItem* h = before.Entrys().Find(tags::PixelYDimension);
            if (w && h) {
                oldWidth = NumberOf(*w);
                oldHeight = NumberOf(*h);
            }
        }
    }
    std::vector<uint8_t> turned;
    const TTransformResult result = pixels == TJpegTransform::None ? TTransformResult::Imperfect
                                                                   : TransformJpeg(original, pixels, turned);
    if (result == TTransformResult::Failed) throw EExifError(u"the picture cannot be turned without loss");
    const bool perfect = result == TTransformResult::Done;
    if (!perfect && pixels == tag) return TTurnOutcome::NotWhole;
    // Written whole to a file beside the picture, the EXIF block carried over there, and only
    // then put in the picture's place.
    TScratchFile scratch(fileName);
    {
        TFileStream out(scratch.Path(), TFileStream::Mode::fmCreate);
        const std::vector<uint8_t>& bytes = perfect ? turned : original;
        out.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    const TJpegTransform newTag = perfect ? TJpegTransform::None : pixels;
    TExifInfo info;
    if (ReadExif(scratch.Path(), info)) {
        // An upright picture without the tag keeps going without it.
        if (newTag != TJpegTransform::None || info.Entrys().Has(tags::Orientation))
            SetNumber(info.Entrys().FindOrAdd(tags::Orientation), static_cast<uint32_t>(newTag));
        TEntryItem* width = info.Entrys().Find(tags::PixelXDimension);
        TEntryItem* height = info.Entrys().Find(tags::PixelYDimension);
        if (width && height && (oldWidth || oldHeight)) {
            const bool swap = perfect && SwapsAxes(pixels);
            SetNumber(*width, swap ? oldHeight : oldWidth);
            SetNumber(*height, swap ? oldWidth : oldHeight);
        }
        // A thumbnail (JPEG or TIFF) is made again, as JPEG, from the picture as it now is.
        info.WriteExif(scratch.Path(), info.ThmEntrys().Count() > 0);
    } else if (!perfect) {
        // Without an EXIF block the turn can only be said in a new one.
        TExifInfo fresh;
        SetNumber(fresh.Entrys().FindOrAdd(tags::Orientation), static_cast<uint32_t>(newTag));
        fresh.WriteExif(scratch.Path(), false);
    }
    TMemoryStream content(ReadAll(scratch.Path()));
    ReplaceFile(fileName, content);
    return perfect ? TTurnOutcome::Turned : TTurnOutcome::Tagged;
}

}  // namespace

TTurnOutcome TurnJpegFile(const std::string& fileName, TJpegTransform turn) {
    if (turn == TJpegTransform::None) return TTurnOutcome::Unchanged;
    TExifInfo info;
    const TJpegTransform shown = ReadExif(fileName, info) ? OrientationOf(info) : TJpegTransform::None;
    return Apply(fileName, Compose(shown, turn), shown);
}

TTurnOutcome UprightJpegFile(const std::string& fileName) {
    TExifInfo info;
    const TJpegTransform shown = ReadExif(fileName, info) ? OrientationOf(info) : TJpegTransform::None;
    if (shown == TJpegTransform::None) return TTurnOutcome::Unchanged;
    return Apply(fileName, shown, shown);
}

}  // namespace tarvelo
