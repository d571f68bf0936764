/*
 * Sets one EXIF property of a TExifInfo from a name and a UTF-8 text. A table built on first use
 * maps each name to a function that converts the text to the type its setter takes (text, whole
 * number or date) and then calls that setter. Both public functions read this one table, so the
 * names listed are exactly the names accepted. An unknown name or a text that is no number is
 * thrown as std::invalid_argument, and the caller turns that into a message.
 */
#include "SetProperty.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "exif/ExifInfo.h"

namespace tarvelo {

namespace {

using TextSetter = void (TExifInfo::*)(const String&);
using NumberSetter = void (TExifInfo::*)(int32_t);
using DateSetter = void (TExifInfo::*)(TDateTime);
using Setter = std::function<void(TExifInfo&, const std::string&)>;

// Throws before the setter is reached, so a refused number leaves the property as it was; the
// message carries both name and value.
int32_t ParseNumber(const std::string& name, const std::string& value) {
    int32_t n = 0;
    if (!TryStrToInt(FromUtf8(value), n)) throw std::invalid_argument(name + ": not a whole number: " + value);
    return n;
}

// Built once, on the first call, and constant afterwards; later calls return the same map.
const std::map<std::string, Setter>& Setters() {
    static const std::map<std::string, Setter> setters = [] {
        std::map<std::string, Setter> m;
        auto text = [&](const char* name, TextSetter f) {
            // The member pointer is captured by value because the stored function outlives this
            // helper's parameters.
            m[name] = [f](TExifInfo& i, const std::string& v) { (i.*f)(FromUtf8(v)); };
        };
        auto number = [&](const char* name, NumberSetter f) {
            // Only the pointer to the name is kept, so a name passed here must live as long as the
            // table, as a string literal does.
            m[name] = [f, name](TExifInfo& i, const std::string& v) { (i.*f)(ParseNumber(name, v)); };
        };
        auto date = [&](const char* name, DateSetter f) {
            m[name] = [f](TExifInfo& i, const std::string& v) { (i.*f)(ExifTextToDateTime(FromUtf8(v))); };
        };
        // The key is matched exactly, case included: "Make" is found, "make" is not. A name
        // entered twice would silently keep the later setter.
        text("ImageDescription", &TExifInfo::SetImageDescription);
        text("Make", &TExifInfo::SetMake);
        text("Model", &TExifInfo::SetModel);
        text("Software", &TExifInfo::SetSoftware);
        text("DateTimeText", &TExifInfo::SetDateTimeText);
        text("Artist", &TExifInfo::SetArtist);
        text("Copyright", &TExifInfo::SetCopyright);
        text("DateTimeOriginalText", &TExifInfo::SetDateTimeOriginalText);
        text("DateTimeDigitizedText", &TExifInfo::SetDateTimeDigitizedText);
        text("UserComment", &TExifInfo::SetUserComment);
        text("ThmImageDescription", &TExifInfo::SetThmImageDescription);
        text("ThmMake", &TExifInfo::SetThmMake);
        text("ThmModel", &TExifInfo::SetThmModel);
        text("ThmSoftware", &TExifInfo::SetThmSoftware);
        text("ThmDateTimeText", &TExifInfo::SetThmDateTimeText);
        text("ThmArtist", &TExifInfo::SetThmArtist);
        text("ThmCopyright", &TExifInfo::SetThmCopyright);
        number("SubsecTime", &TExifInfo::SetSubsecTime);
        number("SubsecTimeOriginal", &TExifInfo::SetSubsecTimeOriginal);
        number("SubsecTimeDigitized", &TExifInfo::SetSubsecTimeDigitized);
        number("FileSource", &TExifInfo::SetFileSource);
        number("SceneType", &TExifInfo::SetSceneType);
        date("DateTime", &TExifInfo::SetDateTime);
        date("DateTimeOriginal", &TExifInfo::SetDateTimeOriginal);
        date("DateTimeDigitized", &TExifInfo::SetDateTimeDigitized);
        date("ThmDateTime", &TExifInfo::SetThmDateTime);
        return m;
    }();
    return setters;
}

}  // namespace

std::vector<std::string> SettableProperties() {
    std::vector<std::string> names;
    for (const auto& [name, setter] : Setters()) names.push_back(name);
    return names;
}

void SetProperty(TExifInfo& info, const std::string& name, const std::string& value) {
    const auto it = Setters().find(name);
    // Thrown before info is touched.
    if (it == Setters().end()) throw std::invalid_argument("no property to set is called " + name);
    it->second(info, value);
}

}  // namespace tarvelo
