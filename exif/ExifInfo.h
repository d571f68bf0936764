// TExifInfo: the EXIF engine object. One per picture read: it finds the APP1 segment of a JPEG
// stream, walks IFD0 with its Exif, GPS and Interoperability directories into the main entry
// collection and IFD1 with its sub-directories into the thumbnail collection, and reports
// failures through OnError or EExifError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EntryItem.h"
#include "ExifError.h"
#include "ExifRational.h"
#include "ExifTags.h"
#include "ExifTexts.h"
#include "graphics/Graphics.h"
#include "rtl/DateTime.h"
#include "rtl/Stream.h"

namespace tarvelo {

class TExifInfo;

// Sender, ErrCode, AllowError (true on entry; false suppresses the error).
using TExifReadErrorEvent = std::function<void(TExifInfo& sender, int32_t errCode, bool& allowError)>;
using TNotifyEvent = std::function<void(TExifInfo& sender)>;

class TExifInfo : public TRationalOwner {
  public:
    TExifInfo();
    virtual ~TExifInfo();
    TExifInfo(const TExifInfo&) = delete;
    TExifInfo& operator=(const TExifInfo&) = delete;

    // ---- reading ----
    const std::string& ImageFileName() const { return FImageFileName; }
    // Reads the named file (a native file-system path). The empty name changes nothing.
    void SetImageFileName(const std::string& fileName);
    // Reads the JPEG that starts at the stream's position.
    void ReadExifData(TStream& stream);
    // Reads an EXIF block held without a JPEG around it: the TIFF structure (byte order mark,
    // 42, the first directory's offset) that starts at the stream's position, as HEIF, AVIF and
    // WebP files carry it and as a TIFF file is. No APP1 segment is looked for; the JPEG size
    // stays unknown (0). `magic` is the number after the byte-order mark: 42, or the one a RAW
    // format of TIFF shape writes instead (Olympus ORF "RO"/"RS", Panasonic RW2 0x55).
    void ReadTiffData(TStream& stream, uint16_t magic = 42);
    // One TIFF block of a file that keeps its directories apart (a Canon CR3 has IFD0, the Exif
    // and the GPS directory each in a block with a header of its own): the block's first
    // directory is read as `ifd`.
    struct TTiffPiece {
        TStream* stream;
        TExifIFD ifd;
    };
    // Reads such pieces, each from its stream's position, into the main collection. EXIF_ERR_NOT_EXIF
    // when none has a TIFF header, EXIF_ERR_INVALID_STREAM when a piece could be read only in part.
    void ReadTiffPieces(const std::vector<TTiffPiece>& pieces);
    // True when an APP1 segment carrying an EXIF block is found; position and engine unchanged.
    bool IsExif(TStream& stream);
    // The same for a file; EFOpenError when it cannot be opened.
    bool IsExif(const std::string& fileName);

    bool TagExists(uint16_t tag, TExifIFD ifd) const { return FEntrys.IndexOfTag(tag, ifd) >= 0; }
    bool ThmTagExists(uint16_t tag, TExifIFD ifd) const { return FThmEntrys.IndexOfTag(tag, ifd) >= 0; }
    // Whether the row's collection holds an entry of its tag and directory.
    bool Has(const TTagRow& row) const { return CollectionOf(row).Has(row); }

    int32_t SearchBytes() const { return FSearchBytes; }
    void SetSearchBytes(int32_t value) { FSearchBytes = value < 0 ? 0 : value; }

    const TExifReadErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TExifReadErrorEvent handler) { FOnError = std::move(handler); }
    const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent handler) { FOnUpdate = std::move(handler); }

    // The error dispatch: OnError may suppress the error, else EExifError with the code's message.
    virtual void DoError(int32_t errCode);
    virtual void DoUpdate();
    // Called by a rational this engine owns from its destructor.
    void RationalDestroyed(TExifRational* rational) override;

    // ---- what the read found ----
    TEntryItems& Entrys() { return FEntrys; }
    const TEntryItems& Entrys() const { return FEntrys; }
    TEntryItems& ThmEntrys() { return FThmEntrys; }
    const TEntryItems& ThmEntrys() const { return FThmEntrys; }
    uint16_t ByteOrder() const { return FEntrys.ByteOrder(); }
    int64_t App1Position() const { return FApp1Position; }
    int64_t OffsetCardinalPoint() const { return FOffsetCardinalPoint; }
    int32_t JpegWidth() const { return FJpegWidth; }
    int32_t JpegHeight() const { return FJpegHeight; }
    TExifRational& RationalValue() { return *FRationalValue; }

    // ---- directory pointers (quiet: 0 when absent or not a LONG) ----
    uint32_t ExifIFDPointer() const;
    uint32_t GPSInfoIFDPointer() const;
    uint32_t InteroperabilityIFDPointer() const;
    uint32_t ThmExifIFDPointer() const;
    uint32_t ThmInteroperabilityIFDPointer() const;

    // ---- main-image properties: IFD0 ----
    // Properties read the main collection afresh on every call. Failures are reported through
    // DoError (-5 unexpected type, -6 index out of range, -7 tag absent, -8 sub-second text);
    // after a suppressed report a property gives the value its row names for that case. Every
    // rational property returns the one shared RationalValue(), overwritten by the next.
    int32_t ImageWidth() { return EitherWidth(tags::ImageWidth, 0, FJpegWidth, true); }
    int32_t ImageLength() { return EitherWidth(tags::ImageLength, 0, FJpegHeight, false); }
    int32_t BitsPerSample(int32_t index) { return static_cast<int32_t>(Number(tags::BitsPerSample, index)); }
    int32_t Compression() { return static_cast<int32_t>(Number(tags::Compression)); }
    int32_t Photometric() { return static_cast<int32_t>(Number(tags::Photometric)); }
    String ImageDescription() { return TextOf(tags::ImageDescription); }
    String Make() { return TextOf(tags::Make); }
    String Model() { return TextOf(tags::Model); }
    uint32_t StripOffsets(int32_t index) { return static_cast<uint32_t>(Number(tags::StripOffsets, index)); }
    TExifOrientation Orientation() { return OrientationOf(tags::Orientation); }
    int32_t SamplesPerPixel() { return static_cast<int32_t>(Number(tags::SamplesPerPixel)); }
    int32_t RowsPerStrip() { return static_cast<int32_t>(Number(tags::RowsPerStrip)); }
    int32_t StripByteCounts(int32_t index) {
        return static_cast<int32_t>(Number(tags::StripByteCounts, index));
    }
    int32_t StripOffsetsCount() { return static_cast<int32_t>(Number(tags::StripOffsetsCount)); }
    int32_t StripByteCountsCount() { return static_cast<int32_t>(Number(tags::StripByteCountsCount)); }
    TExifRational& XResolution() { return RationalOf(tags::XResolution); }
    TExifRational& YResolution() { return RationalOf(tags::YResolution); }
    TExifPlanarConfiguration PlanarConfiguration() {
        return PlanarConfigurationOf(tags::PlanarConfiguration);
    }
    int32_t ResolutionUnit() { return static_cast<int32_t>(Number(tags::ResolutionUnit)); }
    uint16_t TransferFunction(int32_t index) {
        return static_cast<uint16_t>(Number(tags::TransferFunction, index));
    }
    String Software() { return TextOf(tags::Software); }
    String DateTimeText() { return TextOf(tags::DateTimeText); }
    TDateTime DateTime() { return ExifTextToDateTime(DateTimeText()); }
    String Artist() { return TextOf(tags::Artist); }
    TExifRational& WhitePoint(int32_t index) { return RationalOf(tags::WhitePoint, index); }
    TExifRational& PrimaryChromaticities(int32_t index) {
        return RationalOf(tags::PrimaryChromaticities, index);
    }
    TExifRational& YCbCrCoefficients(int32_t index) { return RationalOf(tags::YCbCrCoefficients, index); }
    TExifSubSampling YCbCrSubSampling() { return SubSamplingOf(tags::YCbCrSubSampling); }
    TExifYCbCrPositioning YCbCrPositioning() { return PositioningOf(tags::YCbCrPositioning, epCentered); }
    TExifRational& ReferenceBlackWhite(int32_t index) { return RationalOf(tags::ReferenceBlackWhite, index); }
    String Copyright() { return TextOf(tags::Copyright); }

    // ---- main-image properties: Exif directory ----
    TExifRational& ExposureTime() { return RationalOf(tags::ExposureTime); }
    TExifRational& FNumber() { return RationalOf(tags::FNumber); }
    int32_t ExposureProgram() { return static_cast<int32_t>(Number(tags::ExposureProgram)); }
    String SpectralSensivity() { return TextOf(tags::SpectralSensivity); }
    int32_t ISOSpeedRatings(int32_t index) {
        return static_cast<int32_t>(Number(tags::ISOSpeedRatings, index));
    }
    int32_t ISOSpeedRatingCount() { return static_cast<int32_t>(Number(tags::ISOSpeedRatingCount)); }
    String ExifVersion() { return VersionText(tags::ExifVersion); }
    String DateTimeOriginalText() { return TextOf(tags::DateTimeOriginalText); }
    TDateTime DateTimeOriginal() { return ExifTextToDateTime(DateTimeOriginalText()); }
    String DateTimeDigitizedText() { return TextOf(tags::DateTimeDigitizedText); }
    TDateTime DateTimeDigitized() { return ExifTextToDateTime(DateTimeDigitizedText()); }
    int32_t ComponentsConfiguration(int32_t index);
    String ComponentsConfigurationText();
    TExifRational& CompressedBitsPerPixel() { return RationalOf(tags::CompressedBitsPerPixel); }
    TExifRational& ShutterSpeedValue() { return RationalOf(tags::ShutterSpeedValue); }
    TExifRational& ApertureValue() { return RationalOf(tags::ApertureValue); }
    TExifRational& BrightnessValue() { return RationalOf(tags::BrightnessValue); }
    TExifRational& ExposureBiasValue() { return RationalOf(tags::ExposureBiasValue); }
    TExifRational& MaxApatureValue() { return RationalOf(tags::MaxApatureValue); }
    TExifRational& SubjectDistance() { return RationalOf(tags::SubjectDistance); }
    int32_t MeteringMode() { return static_cast<int32_t>(Number(tags::MeteringMode)); }
    int32_t LightSource() { return static_cast<int32_t>(Number(tags::LightSource)); }
    int32_t FlashValue() { return static_cast<int32_t>(Number(tags::FlashValue)); }
    bool Flash() { return (FlashValue() & 1) != 0; }
    TExifFlashReturn FlashReturn();
    TExifRational& FocalLength() { return RationalOf(tags::FocalLength); }
    String UserComment();
    TExifUserCommentStyle UserCommentStyle();
    int32_t SubsecTime() { return SubsecOf(tags::SubsecTime); }
    int32_t SubsecTimeOriginal() { return SubsecOf(tags::SubsecTimeOriginal); }
    int32_t SubsecTimeDigitized() { return SubsecOf(tags::SubsecTimeDigitized); }
    String FlashPixVersion() { return VersionText(tags::FlashPixVersion); }
    int32_t ColorSpace() { return static_cast<int32_t>(Number(tags::ColorSpace)); }
    int32_t PixelXDimension() { return static_cast<int32_t>(Number(tags::PixelXDimension)); }
    int32_t PixelYDimension() { return static_cast<int32_t>(Number(tags::PixelYDimension)); }
    String RelatedSoundFile() { return TextOf(tags::RelatedSoundFile); }
    TExifRational& FlashEnergy() { return RationalOf(tags::FlashEnergy); }
    TExifRational& FocalPlaneXResolution() { return RationalOf(tags::FocalPlaneXResolution); }
    TExifRational& FocalPlaneYResolution() { return RationalOf(tags::FocalPlaneYResolution); }
    int32_t FocalPlaneResolutionUnit();
    int32_t SubjectLocationX() { return SubjectLocation(0); }
    int32_t SubjectLocationY() { return SubjectLocation(1); }
    int32_t SubjectLocation(int32_t index) {
        return static_cast<int32_t>(Number(tags::SubjectLocation, index));
    }
    TExifRational& ExposureIndex() { return RationalOf(tags::ExposureIndex); }
    int32_t SensingMethod() { return static_cast<int32_t>(Number(tags::SensingMethod)); }
    int32_t FileSource() { return FirstByteOf(tags::FileSource); }
    int32_t SceneType() { return FirstByteOf(tags::SceneType); }

    // ---- main-image properties: GPS directory ----
    int32_t GPSVersionID(int32_t index);
    char16_t GPSLatitudeRef() { return RefCharOf(tags::GPSLatitudeRef); }
    TExifRational& GPSLatitude(int32_t index) { return RationalOf(tags::GPSLatitude, index); }
    char16_t GPSLongitudeRef() { return RefCharOf(tags::GPSLongitudeRef); }
    TExifRational& GPSLongitude(int32_t index) { return RationalOf(tags::GPSLongitude, index); }
    int32_t GPSAltitudeRef() { return static_cast<int32_t>(Number(tags::GPSAltitudeRef)); }
    TExifRational& GPSAltitude() { return RationalOf(tags::GPSAltitude); }
    TExifRational& GPSTimeStamp(int32_t index) { return RationalOf(tags::GPSTimeStamp, index); }
    String GPSSatellites() { return TextOf(tags::GPSSatellites); }
    char16_t GPSStatus() { return RefCharOf(tags::GPSStatus); }
    char16_t GPSMeasureMode() { return RefCharOf(tags::GPSMeasureMode); }
    TExifRational& GPSDOP() { return RationalOf(tags::GPSDOP); }
    char16_t GPSSpeedRef() { return RefCharOf(tags::GPSSpeedRef); }
    TExifRational& GPSSpeed() { return RationalOf(tags::GPSSpeed); }
    char16_t GPSTrackRef() { return RefCharOf(tags::GPSTrackRef); }
    TExifRational& GPSTrack() { return RationalOf(tags::GPSTrack); }
    char16_t GPSImgDirectionRef() { return RefCharOf(tags::GPSImgDirectionRef); }
    TExifRational& GPSImgDirection() { return RationalOf(tags::GPSImgDirection); }
    String GPSMapDatum() { return TextOf(tags::GPSMapDatum); }
    char16_t GPSDestLatitudeRef() { return RefCharOf(tags::GPSDestLatitudeRef); }
    TExifRational& GPSDestLatitude(int32_t index) { return RationalOf(tags::GPSDestLatitude, index); }
    char16_t GPSDestLongitudeRef() { return RefCharOf(tags::GPSDestLongitudeRef); }
    TExifRational& GPSDestLongitude(int32_t index) { return RationalOf(tags::GPSDestLongitude, index); }
    char16_t GPSDestBearingRef() { return RefCharOf(tags::GPSDestBearingRef); }
    TExifRational& GPSDestBearing() { return RationalOf(tags::GPSDestBearing); }
    char16_t GPSDestDistanceRef() { return RefCharOf(tags::GPSDestDistanceRef); }
    TExifRational& GPSDestDistance() { return RationalOf(tags::GPSDestDistance); }

    // ---- main-image properties: Interoperability directory ----
    String InteroperabilityIndex() { return TextOf(tags::InteroperabilityIndex); }
    String InteroperabilityVersion() { return VersionText(tags::InteroperabilityVersion); }
    String RelatedImageFileFormat() { return TextOf(tags::RelatedImageFileFormat); }
    int32_t RelatedImageWidth() { return static_cast<int32_t>(Number(tags::RelatedImageWidth)); }
    int32_t RelatedImageLength() { return static_cast<int32_t>(Number(tags::RelatedImageLength)); }

    // ---- derived values and texts ----
    double ShutterSpeedTime();  // seconds: 1 / 2^v
    double MinFNumber();        // (sqrt 2)^v
    String ColorSpaceText() { return ColorSpaceTextOf(ColorSpace()); }
    String CompressionText() { return CompressionTextOf(Compression()); }
    String PhotometricText() { return PhotometricTextOf(Photometric()); }
    String ResolutionUnitText() { return ResolutionUnitTextOf(ResolutionUnit()); }
    String FocalPlaneResolutionUnitText() { return ResolutionUnitTextOf(FocalPlaneResolutionUnit()); }
    String ExposureProgramText() { return ExposureProgramTextOf(ExposureProgram()); }
    String MeteringModeText() { return MeteringModeTextOf(MeteringMode()); }
    String LightSourceText() { return LightSourceTextOf(LightSource()); }
    String SensingMethodText() { return SensingMethodTextOf(SensingMethod()); }

    // ---- thumbnail properties (IFD1 and its sub-directories) ----
    int32_t ThmImageWidth() { return static_cast<int32_t>(Number(tags::ThmImageWidth)); }
    int32_t ThmImageLength() { return static_cast<int32_t>(Number(tags::ThmImageLength)); }
    int32_t ThmBitsPerSample(int32_t index) {
        return static_cast<int32_t>(Number(tags::ThmBitsPerSample, index));
    }
    int32_t ThmCompression() { return static_cast<int32_t>(Number(tags::ThmCompression)); }
    int32_t ThmPhotometric() { return static_cast<int32_t>(Number(tags::ThmPhotometric)); }
    String ThmImageDescription() { return TextOf(tags::ThmImageDescription); }
    String ThmMake() { return TextOf(tags::ThmMake); }
    String ThmModel() { return TextOf(tags::ThmModel); }
    uint32_t ThmStripOffsets(int32_t index) {
        return static_cast<uint32_t>(Number(tags::ThmStripOffsets, index));
    }
    TExifOrientation ThmOrientation() { return OrientationOf(tags::ThmOrientation); }
    int32_t ThmSamplesPerPixel() { return static_cast<int32_t>(Number(tags::ThmSamplesPerPixel)); }
    int32_t ThmRowsPerStrip() { return static_cast<int32_t>(Number(tags::ThmRowsPerStrip)); }
    int32_t ThmStripByteCounts(int32_t index) {
        return static_cast<int32_t>(Number(tags::ThmStripByteCounts, index));
    }
    int32_t ThmStripOffsetsCount() { return static_cast<int32_t>(Number(tags::ThmStripOffsetsCount)); }
    int32_t ThmStripByteCountsCount() { return static_cast<int32_t>(Number(tags::ThmStripByteCountsCount)); }
    TExifRational& ThmXResolution() { return RationalOf(tags::ThmXResolution); }
    TExifRational& ThmYResolution() { return RationalOf(tags::ThmYResolution); }
    TExifPlanarConfiguration ThmPlanarConfiguration() {
        return PlanarConfigurationOf(tags::ThmPlanarConfiguration);
    }
    int32_t ThmResolutionUnit() { return static_cast<int32_t>(Number(tags::ThmResolutionUnit)); }
    uint16_t ThmTransferFunction(int32_t index) {
        return static_cast<uint16_t>(Number(tags::ThmTransferFunction, index));
    }
    String ThmSoftware() { return TextOf(tags::ThmSoftware); }
    String ThmDateTimeText() { return TextOf(tags::ThmDateTimeText); }
    TDateTime ThmDateTime() { return ExifTextToDateTime(ThmDateTimeText()); }
    String ThmArtist() { return TextOf(tags::ThmArtist); }
    TExifRational& ThmWhitePoint(int32_t index) { return RationalOf(tags::ThmWhitePoint, index); }
    TExifRational& ThmPrimaryChromaticities(int32_t index) {
        return RationalOf(tags::ThmPrimaryChromaticities, index);
    }
    uint32_t ThmJPEGInterchangeFormat() {
        return static_cast<uint32_t>(Number(tags::ThmJPEGInterchangeFormat));
    }
    uint32_t ThmJPEGInterchangeFormatLength() {
        return static_cast<uint32_t>(Number(tags::ThmJPEGInterchangeFormatLength));
    }
    TExifRational& ThmYCbCrCoefficients(int32_t index) {
        return RationalOf(tags::ThmYCbCrCoefficients, index);
    }
    TExifSubSampling ThmYCbCrSubSampling() { return SubSamplingOf(tags::ThmYCbCrSubSampling); }
    TExifYCbCrPositioning ThmYCbCrPositioning() {
        return PositioningOf(tags::ThmYCbCrPositioning, epReserved);
    }
    String ThmCopyright() { return TextOf(tags::ThmCopyright); }
    String ThmInteroperabilityIndex() { return TextOf(tags::ThmInteroperabilityIndex); }
    String ThmCompressionText() { return CompressionTextOf(ThmCompression()); }
    String ThmPhotometricText() { return PhotometricTextOf(ThmPhotometric()); }
    String ThmResolutionUnitText() { return ResolutionUnitTextOf(ThmResolutionUnit()); }

    // ---- the thumbnail picture ----
    // The embedded JPEG thumbnail (IFD1 with Compression 6 and a JPEG offset), read from the
    // stream the block was read from, or from ImageFileName when none is given; otherwise a
    // copy of the main picture reduced to fit 160 x 120 (from the stream where it stands).
    void GetThumbnail(TJPEGImage& thumb, TStream* stream = nullptr);
    void GetThumbnail(TBitmap& thumb, TStream* stream = nullptr);
    // The reduced size of a W x H picture: the largest that fits 160 x 120 keeping the aspect
    // ratio, never enlarged, each side truncated. EZeroDivide for an empty picture.
    static void ScaledThumbnailSize(int width, int height, int& scaledWidth, int& scaledHeight);

    // ---- setters (change the collections only; WriteExif writes a file) ----
    // Each sets its row as the row's setter says (TSetter): Text setters report -4 for a character
    // of code 256 or more and change nothing; AnyText ones (Model) and the date-time texts take
    // any text.
    void SetImageDescription(const String& v) { SetTextOf(tags::ImageDescription, v); }
    void SetMake(const String& v) { SetTextOf(tags::Make, v); }
    void SetModel(const String& v) { SetTextOf(tags::Model, v); }
    void SetSoftware(const String& v) { SetTextOf(tags::Software, v); }
    void SetDateTimeText(const String& v) { SetTextOf(tags::DateTimeText, v); }
    void SetArtist(const String& v) { SetTextOf(tags::Artist, v); }
    void SetCopyright(const String& v) { SetTextOf(tags::Copyright, v); }
    void SetDateTimeOriginalText(const String& v) { SetTextOf(tags::DateTimeOriginalText, v); }
    void SetDateTimeDigitizedText(const String& v) { SetTextOf(tags::DateTimeDigitizedText, v); }
    void SetDateTime(TDateTime v) { SetTextOf(tags::DateTimeText, DateTimeToExifText(v)); }
    void SetDateTimeOriginal(TDateTime v) { SetTextOf(tags::DateTimeOriginalText, DateTimeToExifText(v)); }
    void SetDateTimeDigitized(TDateTime v) { SetTextOf(tags::DateTimeDigitizedText, DateTimeToExifText(v)); }
    void SetSubsecTime(int32_t v) { SetNumberOf(tags::SubsecTime, v); }
    void SetSubsecTimeOriginal(int32_t v) { SetNumberOf(tags::SubsecTimeOriginal, v); }
    void SetSubsecTimeDigitized(int32_t v) { SetNumberOf(tags::SubsecTimeDigitized, v); }
    void SetFileSource(int32_t v) { SetNumberOf(tags::FileSource, v); }
    void SetSceneType(int32_t v) { SetNumberOf(tags::SceneType, v); }
    // Keeps the comment's character code for an ASCII comment (a missing or unknown one is written
    // as ucUndefined); one beyond ASCII is written as ucUnicode unless the block names ucJIS.
    void SetUserComment(const String& v);
    void SetThmImageDescription(const String& v) { SetTextOf(tags::ThmImageDescription, v); }
    void SetThmMake(const String& v) { SetTextOf(tags::ThmMake, v); }
    void SetThmModel(const String& v) { SetTextOf(tags::ThmModel, v); }
    void SetThmSoftware(const String& v) { SetTextOf(tags::ThmSoftware, v); }
    void SetThmDateTimeText(const String& v) { SetTextOf(tags::ThmDateTimeText, v); }
    void SetThmArtist(const String& v) { SetTextOf(tags::ThmArtist, v); }
    void SetThmCopyright(const String& v) { SetTextOf(tags::ThmCopyright, v); }
    void SetThmDateTime(TDateTime v) { SetTextOf(tags::ThmDateTimeText, DateTimeToExifText(v)); }

    // The setters of any row by its setter: a text for Text, AnyText, DateText and UserComment
    // rows, a number for Number and FirstByte rows. std::invalid_argument for a row that takes
    // the other shape or none.
    void SetTextOf(const TTagRow& row, const String& value);
    void SetNumberOf(const TTagRow& row, int32_t value);

    void WriteUserComment(const String& comment, TExifUserCommentStyle code);
    // Makes the maker note hold `size` bytes from the stream's position (size <= 0: the whole
    // stream); gives the bytes copied.
    int64_t WriteToMakerNote(TStream& stream, int64_t size);
    // Appends the maker note's bytes to the stream; reports -7 when there is none.
    int64_t CopyFromMakerNote(TStream& stream);
    // Writes the engine's EXIF block into the existing JPEG file in place of its EXIF APP1
    // segment (or right after SOI), with a thumbnail made anew from its picture when asked.
    // False when there is no such file. The file is replaced whole, never left half-written.
    bool WriteExif(const std::string& destFileName, bool includeThumbnail);

    // "yyyy:mm:dd hh:nn:ss" of a value, milliseconds dropped.
    static String DateTimeToExifText(TDateTime value);

    // ---- generic fetches: the entry of (tag, kind) in the main collection ----
    // Element 0 of the entry (a byte block or a rational pair), or none.
    const TEntryValue* FindTagData(uint16_t tag, TExifIFD ifd, bool raiseIfMissing);
    String GetTagString(uint16_t tag, TExifIFD ifd, bool raiseIfMissing);
    uint8_t GetTagByte(uint16_t tag, int32_t index, TExifIFD ifd, bool raiseIfMissing);
    uint16_t GetTagShort(uint16_t tag, int32_t index, TExifIFD ifd, bool raiseIfMissing);
    uint32_t GetTagLong(uint16_t tag, int32_t index, TExifIFD ifd, bool raiseIfMissing);
    TExifRational& GetTagRational(uint16_t tag, TExifIFD ifd);
    TExifRational& GetTagSRational(uint16_t tag, TExifIFD ifd) { return GetTagRational(tag, ifd); }

    // ---- the patterns behind the properties (any row, main or thumbnail) ----
    // A number of the row's pattern (Byte, Short, Long, EitherWidth, Count) at an index.
    int64_t Number(const TTagRow& row, int32_t index = 0);
    String TextOf(const TTagRow& row);
    char16_t RefCharOf(const TTagRow& row);
    TExifRational& RationalOf(const TTagRow& row, int32_t index = 0);

  protected:
    // ---- APP1 location ----
    // Position of the 0xFF of the first EXIF APP1 marker, or -1; the position is restored.
    int64_t FindApp1(TStream& stream);
    int64_t FindApp1InFile(const std::string& fileName);
    // Sets FJpegWidth and FJpegHeight from the start-of-frame header.
    void ReadJpegSize(TStream& stream);
    // From right after the APP1 marker to the first byte of the TIFF header.
    void SkipExifHeader(TStream& stream);

    // ---- the directory walk ----
    // The frame size, the APP1 search and the walk, with their reports.
    void ReadFrom(TStream& stream);
    bool ReadExifBlock(TStream& stream);
    // Reads the TIFF structure whose header is at the stream's position.
    bool ReadTiffStructure(TStream& stream);
    // A maker note whose own directories reach past its stated size keeps the bytes they reach.
    void KeepMakerNoteReach(TStream& stream, int64_t base);
    uint32_t ReadTiffHeader(TStream& stream);
    uint32_t ReadIFD(TStream& stream, TExifIFD ifd);
    void ReadThmIFD(TStream& stream, TExifIFD ifd);
    // One directory at the stream position into the main or the thumbnail collection; gives its
    // link (0 when it cannot be read, which marks the read incomplete).
    uint32_t ReadDirectoryAt(TStream& stream, int64_t position, TExifIFD ifd, bool thumbnail);

    // The memory a read may take: this much, plus this many times the bytes from the TIFF header
    // to the end of the stream.
    static constexpr int64_t kReadBudgetBase = int64_t{4} << 20;
    static constexpr int64_t kReadBudgetPerByte = 2;

    int64_t FApp1Position = 0;
    // The byte order of both collections (0 until a block is read).
    void SetByteOrder(uint16_t order);

    TEntryItems FEntrys;
    std::string FImageFileName;
    int32_t FJpegHeight = 0;
    int32_t FJpegWidth = 0;
    int64_t FOffsetCardinalPoint = 0;
    TExifReadErrorEvent FOnError;
    TNotifyEvent FOnUpdate;
    std::unique_ptr<TExifRational> FRationalValue;
    int32_t FSearchBytes = 16;
    TEntryItems FThmEntrys;
    bool FDestroying = false;
    // False once an entry or a directory of the running read could not be read.
    bool FReadComplete = true;

    // Pattern helpers with rules of their own.
    int32_t EitherWidth(const TTagRow& row, int32_t index, int32_t fallback, bool reportOtherType);
    TExifOrientation OrientationOf(const TTagRow& row);
    TExifPlanarConfiguration PlanarConfigurationOf(const TTagRow& row);
    TExifSubSampling SubSamplingOf(const TTagRow& row);
    TExifYCbCrPositioning PositioningOf(const TTagRow& row, TExifYCbCrPositioning missing);
    String VersionText(const TTagRow& row);
    int32_t SubsecOf(const TTagRow& row);
    int32_t FirstByteOf(const TTagRow& row);
    // The bytes of element 0 of the row's entry, reporting as the row says; false when absent.
    bool BlockOf(const TTagRow& row, std::string& bytes);

    void BuildScaledThumbnail(TStream& stream, TJPEGImage& thumb);
    // The IFD1 entries of a JPEG thumbnail of `size` bytes about to be written.
    void DescribeJpegThumbnail(uint32_t size);

    // ---- the steps of WriteExif ----
    struct TSegmentPlan {
        bool emptyIfd0 = false;
        bool keepMakerNote = true;
        bool withThumbnail = false;
    };
    // Layout: the pointers and byte order made ready, whether the maker note keeps its offset;
    // EExifError when even without a thumbnail the block does not fit one segment.
    TSegmentPlan PlanSegment();
    // Thumbnail: a reduced copy of the file's picture as JPEG bytes; false when there is none.
    bool BuildThumbnailJpeg(const std::string& fileName, TMemoryStream& thumb);
    // The JPEG thumbnail the block read describes, as it stands in the file (empty when there is
    // none, or it is not a whole JPEG picture there).
    std::vector<uint8_t> StoredThumbnail(const std::string& fileName);
    // Takes the thumbnail into the plan when the segment can hold it (first giving up the maker
    // note's offset); otherwise leaves the thumbnail entries as they were.
    void FitThumbnail(TSegmentPlan& plan, const TMemoryStream& thumb);
    // Segment bytes: the APP1 segment, from its marker to the thumbnail's last byte.
    TMemoryStream SegmentBytes(const TSegmentPlan& plan, TMemoryStream& thumb);
    uint32_t MainBlockSize(const TSegmentPlan& plan);
    uint64_t SegmentLength(const TSegmentPlan& plan, const TMemoryStream& thumb);
    void SetAsciiText(const TTagRow& row, const String& value, bool textTest);
    void SetDateText(const TTagRow& row, const String& value);
    void SetFirstByte(const TTagRow& row, int32_t value);
    // The memory stream of the row's byte-block entry, made (or turned) UNDEFINED.
    TMemoryStream& ByteBlock(const TTagRow& row);

  private:
    uint32_t ReadDirectory(TStream& stream, TEntryItems& items, TExifIFD ifd);
    TEntryItems& CollectionOf(const TTagRow& row) {
        return row.collection == TCollection::Main ? FEntrys : FThmEntrys;
    }
    const TEntryItems& CollectionOf(const TTagRow& row) const {
        return row.collection == TCollection::Main ? FEntrys : FThmEntrys;
    }
    // The row's entry, or none after reporting -7 when the row reports a missing entry.
    TEntryItem* Lookup(const TTagRow& row);
    // Reports -6 and gives false when the index lies outside the row's range (entry may be none).
    bool IndexInRange(const TTagRow& row, int32_t index, const TEntryItem* entry);
};

}  // namespace tarvelo
