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

// Every row the engine can set, by its name and its setter's shape, and the date-time values
// set from a date ("yyyy:mm:dd hh:nn:ss") rather than from their text.
const std::map<std::string, Setter>& Setters() {
    static const std::map<std::string, Setter> setters = [] {
        std::map<std::string, Setter> m;
        for (const TTagRow* row : AllTagRows()) {
            const std::string name(row->name);
            switch (row->setter) {
                case TSetter::ReadOnly:
                    break;
                case TSetter::Number:
                case TSetter::FirstByte:
                    m[name] = [row, name](TExifInfo& i, const std::string& v) {
                        i.SetNumberOf(*row, ParseNumber(name, v));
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
        for (const auto& [name, f] : dates)
            m[name] = [f](TExifInfo& i, const std::string& v) { (i.*f)(ExifTextToDateTime(FromUtf8(v))); };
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
    if (it == Setters().end()) throw std::invalid_argument("no property to set is called " + name);
    it->second(info, value);
}

}  // namespace tarvelo
