#include "Marks.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "exif/ExifInfo.h"
#include "exif/IptcIim.h"
#include "exif/XmpSegment.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/Md5.h"
#include "rtl/WindowsRating.h"
#include "summary/CaptionTemplates.h"
#include "summary/PictureFile.h"

namespace tarvelo {

namespace {

// A negative `most` reads the whole file, otherwise at most that many bytes. An empty file gives
// an empty vector without a read, and a short read raises EReadError rather than returning partly
// filled bytes.
std::vector<uint8_t> ReadAll(const std::string& fileName, int64_t most = -1) {
    TFileStream file(fileName, TFileStream::Mode::fmOpenRead);
    const int64_t size = most < 0 ? file.Size() : std::min(file.Size(), most);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && file.Read(bytes.data(), size) != size) throw EReadError();
    return bytes;
}

// A JPEG's segments before its scan are within its first bytes: those are read first.
constexpr int64_t kJpegHead = int64_t{1} << 20;

// The whole file is read only when the walk over the first 1,048,576 bytes did not complete, as
// when large segments run past that point. `walked` can still be false afterwards.
TJpegXmp JpegPacket(const std::string& fileName) {
    TJpegXmp found = FindJpegXmp(ReadAll(fileName, kJpegHead));
    if (!found.walked) found = FindJpegXmp(ReadAll(fileName));
    return found;
}

// A TIFF's own packet: tag 700 of IFD0.
std::optional<std::string> TiffPacket(TExifInfo& info) {
    const int i = info.Entrys().IndexOfTag(0x02BC, eiTIFF);
    if (i < 0) return std::nullopt;
    const TEntryItem& item = info.Entrys()[i];
    std::string xml;
    // The value may be held as streams or as one number per byte, so both are joined in order. A
    // number gives its low byte: 0x3C appends '<'.
    for (int32_t k = 0; k < item.DataCount(); ++k) {
        const TEntryValue& v = item.Data(k);
        if (const auto* stream = std::get_if<std::unique_ptr<TMemoryStream>>(&v)) {
            const auto& b = (*stream)->Bytes();
            xml.append(b.begin(), b.end());
        } else if (const auto* n = std::get_if<uint64_t>(&v)) {
            xml.push_back(static_cast<char>(*n & 0xFF));
        }
    }
    return xml;
}

// A file that cannot be read counts as no JPEG, so callers go on to their other branch instead of
// failing here.
bool IsJpeg(const std::string& fileName) {
    try {
        return PictureKindByContent(fileName) == TPictureKind::Jpeg;
    } catch (const std::exception&) {
        return false;
    }
}

// Windows' rating from the engine's read of the EXIF block, wherever the format keeps it.
std::optional<int> ExifRatingOf(TExifInfo& info) {
    for (const uint16_t tag : {kWindowsRatingTag, kWindowsRatingPercentTag}) {
        const int i = info.Entrys().IndexOfTag(tag, eiTIFF);
        if (i < 0 || info.Entrys()[i].DataCount() < 1) continue;
        const int value = info.Entrys()[i].GetUShortData(0);
        if (tag == kWindowsRatingTag && value <= 5) return value;
        if (tag == kWindowsRatingPercentTag && value <= 100) return StarsOfPercent(value);
    }
    return std::nullopt;
}

// The file's EXIF block, read for what the marks need of it; none when it has none.
std::unique_ptr<TExifInfo> ReadBlock(const std::string& fileName) {
    try {
        auto info = std::make_unique<TExifInfo>();
        TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
        if (ReadPictureExifQuietly(stream, *info)) return info;
    } catch (const std::exception&) {
        // Not readable: no block.
    }
    return nullptr;
}

}  // namespace

// For /a/IMG.CR2 the order is /a/IMG.CR2.xmp, /a/IMG.CR2.XMP, /a/IMG.xmp, /a/IMG.XMP, and the
// first one present wins. A dot inside a folder name, or right after the last slash, does not
// start an extension.
std::string ExistingSidecarOf(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)
                                 ? fileName.substr(0, dot)
                                 : fileName;
    for (const std::string& base : {fileName, stem})
        for (const char* ext : {".xmp", ".XMP"})
            if (FileExists(base + ext)) return base + ext;
    return {};
}

namespace {

// The packet of ReadPacket, with the file's EXIF block (a TIFF's tag 700) read once by the
// caller: `block` is null when the file has none.
std::optional<TXmpPacket> PacketOf(const std::string& fileName, TExifInfo* block, std::string* from) {
    const std::string sidecar = ExistingSidecarOf(fileName);
    if (!sidecar.empty()) {
        if (from) *from = sidecar;
        return ParseFile(sidecar);
    }
    if (from) *from = fileName;
    try {
        if (IsJpeg(fileName)) {
            const TJpegXmp found = JpegPacket(fileName);
            if (found.count == 0) return std::nullopt;
            return TXmpPacket::Parse(found.packet);
        }
        if (block && PictureKindByContent(fileName) == TPictureKind::Tiff)
            if (const std::optional<std::string> xml = TiffPacket(*block)) return TXmpPacket::Parse(*xml);
    } catch (const std::exception&) {
        // Not readable: no packet.
    }
    return std::nullopt;
}

}  // namespace

std::optional<TXmpPacket> ParseFile(const std::string& fileName) {
    try {
        // One byte beyond the limit keeps an oversized file distinguishable from one of exactly
        // kMostPacketBytes, without loading all of it.
        const std::vector<uint8_t> bytes = ReadAll(fileName, TXmpPacket::kMostPacketBytes + 1);
        return TXmpPacket::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<TXmpPacket> ReadPacket(const std::string& fileName, std::string* from) {
    // A JPEG's packet and a sidecar need no EXIF block.
    if (!ExistingSidecarOf(fileName).empty() || IsJpeg(fileName)) return PacketOf(fileName, nullptr, from);
    return PacketOf(fileName, ReadBlock(fileName).get(), from);
}

TMarks ReadMarks(const std::string& fileName, TExifInfo* block) {
    TMarks marks;
    if (const std::optional<TXmpPacket> packet = PacketOf(fileName, block, nullptr)) {
        marks.rating = packet->Rating();
        marks.label = packet->Label();
    }
    if (!marks.rating && block) marks.rating = ExifRatingOf(*block);
    if (marks.rating && *marks.rating == 0) marks.rating.reset();
    return marks;
}

TMarks ReadMarks(const std::string& fileName) {
    return ReadMarks(fileName, ReadBlock(fileName).get());
}

namespace {

// The IIM of a JPEG's Photoshop block, and whether its digest says it changed after the XMP.
struct TJpegIim {
    TJpegPhotoshop photoshop;
    std::vector<uint8_t> bytes;
    TIptcBlock block;
    bool changed = false;
};

TJpegIim ReadJpegIim(const std::vector<uint8_t>& jpeg) {
    TJpegIim iim;
    iim.photoshop = FindJpegPhotoshop(jpeg);
    std::vector<uint8_t> digest;
    iim.bytes = ResourceIptcBytes(iim.photoshop.block.data(), iim.photoshop.block.size(), &digest);
    iim.block = ReadIptc(iim.bytes);
    if (!iim.bytes.empty() && digest.size() == 16) {
        const auto md5 = Md5(iim.bytes.data(), iim.bytes.size());
        iim.changed = !std::equal(md5.begin(), md5.end(), digest.begin());
    }
    return iim;
}

// The Photoshop block with the IIM changed and its digest made again, so that readers of both
// (exiftool's MWG tags, Lightroom) take the two as written together.
std::vector<uint8_t> PhotoshopWithChanges(const TJpegIim& iim, const std::vector<TIptcChange>& changes) {
    const std::vector<uint8_t> written = IptcWithChanges(iim.bytes, changes);
    const auto md5 = Md5(written.data(), written.size());
    return ResourcesWithIptc(iim.photoshop.block.data(), iim.photoshop.block.size(), written,
                             std::vector<uint8_t>(md5.begin(), md5.end()));
}

}  // namespace

TMarksBefore WriteMarks(const std::string& fileName, const TMarksEdit& edit, bool breakLinks) {
    if (edit.setRating && edit.rating && (*edit.rating < -1 || *edit.rating > 5))
        throw EWriteError("a rating is -1 (rejected) or 0 to 5");
    // The captions' variables are this file's values, read once before it is written.
    const TCaptionsEdit captions =
        HasVariables(edit.captions) ? FilledEdit(edit.captions, ReadVariableSource(fileName)) : edit.captions;
    auto apply = [&](TXmpPacket& packet, const TIptcBlock& iim, bool iimChanged, TMarksBefore& before) {
        if (edit.setRating) packet.SetRating(edit.rating && *edit.rating != 0 ? edit.rating : std::nullopt);
        if (edit.setLabel) packet.SetLabel(edit.label);
        return captions.Empty() ? std::vector<TIptcChange>{}
                                : ApplyCaptions(captions, packet, iim, iimChanged, &before.captionsBack);
    };
    const std::string sidecar = ExistingSidecarOf(fileName);
    if (sidecar.empty() && IsJpeg(fileName)) {
        // Into the JPEG's own packet, on what the file holds when it is written: another program's
        // write meanwhile is read again, not undone.
        if (!MayReplaceFile(fileName, breakLinks))
            throw EWriteError("the file has other names (hard links): not rewritten");
        return WriteOnLatest(fileName, [&] {
            TMarksBefore before;
            std::vector<uint8_t> bytes = ReadAll(fileName);
            const TJpegXmp found = FindJpegXmp(bytes);
            if (!found.walked) throw EWriteError("the JPEG's segments cannot be walked");
            std::optional<TXmpPacket> packet;
            if (found.count > 0) {
                packet = TXmpPacket::Parse(found.packet);
                if (!packet) throw EWriteError("the file's XMP packet cannot be read: left as it is");
            } else {
                packet.emplace();
            }
            before.marks = {packet->Rating(), packet->Label()};
            const TJpegIim iim = captions.Empty() ? TJpegIim{} : ReadJpegIim(bytes);
            const std::vector<TIptcChange> changes = apply(*packet, iim.block, iim.changed, before);
            before.target = fileName;
            before.jpeg = true;
            if (found.count > 0) before.packet = found.packet;
            before.exifStars = ExifStars(bytes);
            const std::optional<std::string> xml = packet->SerializeFaithfully(true, 2048);
            if (!xml)
                throw EWriteError("the file's XMP packet cannot be written back as it reads: left as it is");
            std::vector<uint8_t> out = WithXmpPacket(bytes, *xml);
            if (!captions.Empty()) {
                // The IIM in step with the packet, in the same write.
                out = WithPhotoshopBlock(out, PhotoshopWithChanges(iim, changes));
                before.photoshopWritten = true;
                if (iim.photoshop.count > 0) before.photoshop = iim.photoshop.block;
            }
            if (edit.setRating) SetExifStarsInPlace(out, edit.rating.value_or(0));
            ReplaceFile(fileName, TMemoryStream(std::move(out)));
            return before;
        });
    }
    // Into the sidecar: the one there, else NAME.EXT.xmp.
    const std::string target = sidecar.empty() ? fileName + ".xmp" : sidecar;
    return WriteOnLatest(target, [&] {
        TMarksBefore before;
        std::optional<TXmpPacket> packet;
        before.target = target;
        before.existed = FileExists(target);
        if (before.existed) {
            before.bytes = ReadAll(target);
            packet = TXmpPacket::Parse(
                std::string_view(reinterpret_cast<const char*>(before.bytes.data()), before.bytes.size()));
            if (!packet) throw EWriteError("the sidecar " + target + " cannot be read: left as it is");
        } else {
            packet.emplace();
        }
        before.marks = {packet->Rating(), packet->Label()};
        apply(*packet, TIptcBlock{}, false, before);
        const std::optional<std::string> xml = packet->SerializeFaithfully(false);
        if (!xml)
            throw EWriteError("the sidecar " + target + " cannot be written back as it reads: left as it is");
        WriteFileWhole(target, TMemoryStream(std::vector<uint8_t>(xml->begin(), xml->end())));
        return before;
    });
}

void RestoreMarks(const TMarksBefore& before) {
    if (before.jpeg) {
        WriteOnLatest(before.target, [&] {
            std::vector<uint8_t> out = WithXmpPacket(ReadAll(before.target), before.packet);
            if (before.photoshopWritten) out = WithPhotoshopBlock(out, before.photoshop);
            if (before.exifStars) SetExifStarsInPlace(out, *before.exifStars);
            ReplaceFile(before.target, TMemoryStream(std::move(out)));
        });
        return;
    }
    if (!before.existed) {
        if (::unlink(before.target.c_str()) != 0 && FileExists(before.target))
            throw EWriteError("the sidecar " + before.target + " cannot be removed");
        return;
    }
    WriteFileWhole(before.target, TMemoryStream(before.bytes));
}

}  // namespace tarvelo

namespace tarvelo {

std::string MarksEditText(const TMarksEdit& edit) {
    std::string text;
    if (edit.setRating)
        text += "rating=" + (edit.rating ? std::to_string(*edit.rating) : std::string()) + "\n";
    if (edit.setLabel) text += "label=" + edit.label.value_or("") + "\n";
    // The captions' lines, each marked as theirs.
    const std::string captions = CaptionsEditLines(edit.captions);
    for (size_t at = 0, end; (end = captions.find('\n', at)) != std::string::npos; at = end + 1)
        text += "caption:" + captions.substr(at, end - at + 1);
    return text;
}

TMarksEdit MarksEditFromText(const std::string& text) {
    TMarksEdit edit;
    std::string captions;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        if (line.rfind("rating=", 0) == 0) {
            edit.setRating = true;
            const std::string value = line.substr(7);
            if (!value.empty()) edit.rating = std::stoi(value);
        } else if (line.rfind("label=", 0) == 0) {
            edit.setLabel = true;
            if (line.size() > 6) edit.label = line.substr(6);
        } else if (line.rfind("caption:", 0) == 0) {
            captions += line.substr(8) + "\n";
        }
    }
    edit.captions = CaptionsEditFromLines(captions);
    return edit;
}

TRecovered RecoverInterruptedWork() {
    return RecoverJournals([](const std::string& file, const std::string& edit) {
        // A file gone since (deleted by someone) has nothing left to finish, nor has one that was
        // never to be written (a JPEG with other names: the operation refused it).
        if (!FileExists(file)) return;
        try {
            // An edit holds final values, not differences, so writing it again after it had
            // already gone through gives the same marks.
            WriteMarks(file, MarksEditFromText(edit));
        } catch (const std::exception&) {
            // The error is passed on only for a file that may be replaced. For one with other
            // names the refusal is expected, and the record counts as dealt with.
            if (MayReplaceFile(file)) throw;
        }
    });
}

}  // namespace tarvelo
