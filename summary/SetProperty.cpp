#include "SetProperty.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "exif/ExifInfo.h"

namespace tarvelo {

namespace {

using Setter = std::function<void(TExifInfo&, const std::string&)>;
using DateSetter = void (TExifInfo::*)(TDateTime);

int32_t ParseNumber(const std::string& name, const std::string& value) {
    int32_t n = 0;
    if (!TryStrToInt(FromUtf8(value), n))
        throw std::invalid_argument(name + ": not a whole number: " + value);
    return n;
}

// Every row the engine can set, by its name and its setter's shape, the date-time values set from
// a date ("yyyy:mm:dd hh:nn:ss") rather than from their text, and the Windows texts.
const std::map<std::string, Setter>& Setters() {
    static const std::map<std::string, Setter> setters = [] {
        std::map<std::string, Setter> m;
        for (const TTagRow* row : AllTagRows()) {
            const std::string name(row->name);
            switch (row->setter) {
                case TSetter::ReadOnly:
                    break;
                case TSetter::Number:
                    m[name] = [row, name](TExifInfo& i, const std::string& v) {
                        i.SetNumberOf(*row, ParseNumber(name, v));
                    };
                    break;
                case TSetter::FirstByte:
                    // One byte: a value outside it is refused, never stored modulo 256.
                    m[name] = [row, name](TExifInfo& i, const std::string& v) {
                        const int32_t n = ParseNumber(name, v);
                        if (n < 0 || n > 255)
                            throw std::invalid_argument(name + ": " + v + " is outside 0 to 255");
                        i.SetNumberOf(*row, n);
                    };
                    break;
                case TSetter::DateText:
                    // A date as EXIF writes it, or the blank one of an unknown date.
                    m[name] = [row, name](TExifInfo& i, const std::string& v) {
                        if (!IsExifDate(v))
                            throw std::invalid_argument(name + ": not a date as YYYY:MM:DD HH:MM:SS: " + v);
                        i.SetTextOf(*row, FromUtf8(v));
                    };
                    break;
                default:
                    m[name] = [row](TExifInfo& i, const std::string& v) { i.SetTextOf(*row, FromUtf8(v)); };
            }
        }
        const std::pair<const char*, DateSetter> dates[] = {
            {"DateTime", &TExifInfo::SetDateTime},
            {"DateTimeOriginal", &TExifInfo::SetDateTimeOriginal},
            {"DateTimeDigitized", &TExifInfo::SetDateTimeDigitized},
            {"ThmDateTime", &TExifInfo::SetThmDateTime}};
        for (const auto& date : dates)
            // Read as the window shows dates too (2024/02/29 10:20:30); a day or time that does not
            // exist is refused by the reading itself.
            m[date.first] = [f = date.second](TExifInfo& i, const std::string& v) {
                (i.*f)(ExifTextToDateTime(FromUtf8(v)));
            };
        // The Windows tags, in IFD0 as UTF-16LE bytes: the way titles and names beyond the code
        // page are kept in EXIF.
        const std::pair<const char*, uint16_t> windows[] = {{"XPTitle", 0x9c9b},
                                                            {"XPComment", 0x9c9c},
                                                            {"XPAuthor", 0x9c9d},
                                                            {"XPKeywords", 0x9c9e},
                                                            {"XPSubject", 0x9c9f}};
        for (const auto& text : windows)
            m[text.first] = [tag = text.second](TExifInfo& i, const std::string& v) {
                SetWindowsText(i, tag, FromUtf8(v));
            };
        return m;
    }();
    return setters;
}

}  // namespace

bool IsExifDate(const std::string& text) {
    // "YYYY:MM:DD HH:MM:SS", a real date and time; or the blank form of an unknown one.
    if (text.size() != 19) return false;
    if (text.find_first_not_of(" :") == std::string::npos)
        return text[4] == ':' && text[7] == ':' && text[10] == ' ' && text[13] == ':' && text[16] == ':';
    for (size_t i = 0; i < text.size(); ++i) {
        const char want = i == 4 || i == 7 ? ':' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (want == '0' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != want) return false;
    }
    try {
        ExifTextToDateTime(FromUtf8(text));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SetWindowsText(TExifInfo& info, uint16_t tag, const String& text) {
    TEntryItems& items = info.Entrys();
    for (int32_t at; (at = items.IndexOfTag(tag, eiTIFF)) >= 0;) items.Delete(at);
    if (text.empty()) return;
    TEntryItem& entry = items.AddTag(tag);
    entry.SetIFD(eiTIFF);
    for (const char16_t c : text + u'\0') {
        entry.AddData(uint64_t{static_cast<uint8_t>(c & 0xFF)}, ftByte);
        entry.AddData(uint64_t{static_cast<uint8_t>(c >> 8)}, ftByte);
    }
}

std::vector<std::string> SettableProperties() {
    std::vector<std::string> names;
    for (const auto& [name, setter] : Setters()) names.push_back(name);
    return names;
}

void SetProperty(TExifInfo& info, const std::string& name, const std::string& value) {
    const auto it = Setters().find(name);
    if (it == Setters().end()) throw std::invalid_argument("no property to set is called " + name);
    it->second(info, value);
}

}  // namespace tarvelo
