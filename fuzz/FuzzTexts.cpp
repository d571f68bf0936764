// Fuzz target: the date-time parser and the user-comment decoders on arbitrary bytes; the bytes as
// UTF-16 written into a Windows text and read back by its name, the same up to a first zero.
#include <cstring>

#include "exif/ByteOrder.h"
#include "exif/ExifInfo.h"
#include "rtl/Text.h"
#include "summary/SetProperty.h"
#include "summary/TagListing.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        ExifTextToDateTime(CodePageToUnicode(bytes, CP_ACP));
    } catch (const std::exception&) {
    }
    String utf16;
    for (size_t i = 0; i + 1 < size; i += 2) utf16 += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    try {
        ExifTextToDateTime(utf16);
    } catch (const std::exception&) {
    }
    auto reader = [&](auto read) {
        TMemoryStream s(std::vector<uint8_t>(data, data + size));
        try {
            read(s);
        } catch (const std::exception&) {
        }
    };
    reader([](TStream& s) { ReadAnsiText(s); });
    reader([](TStream& s) { ReadJisText(s); });
    reader([](TStream& s) { ReadUnicodeText(s); });
    // The whole comment through the engine, as an UNDEFINED user comment of the Exif directory.
    TExifInfo info;
    TEntryItem& e = info.Entrys().AddTag(0x9286);
    e.SetIFD(eiExif);
    e.AddData(std::make_unique<TMemoryStream>(std::vector<uint8_t>(data, data + size)), ftUndefined);
    try {
        info.UserComment();
    } catch (const std::exception&) {
    }
    for (TExifUserCommentStyle style : {ucAscii, ucJIS, ucUnicode, ucUndefined}) {
        TExifInfo w;
        w.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
        const String text = CodePageToUnicode(bytes, CP_ACP);
        w.WriteUserComment(text, style);
        try {
            (void)w.UserComment();
        } catch (const std::exception&) {
        }
    }
    // A Windows text (XPTitle) of any UTF-16, unpaired surrogates included, written as --set writes
    // it and read back as --tags lists it.
    TExifInfo xp;
    SetWindowsText(xp, 0x9c9b, utf16);
    const String shown = utf16.substr(0, utf16.find(u'\0'));
    bool found = false;
    for (const TTagValue& t : ListTags(xp))
        if (t.name == "XPTitle") {
            found = true;
            if (t.value != ToUtf8(shown)) __builtin_trap();
        }
    if (found != !utf16.empty()) __builtin_trap();
    return 0;
}
