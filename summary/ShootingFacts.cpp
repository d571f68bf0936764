#include "summary/ShootingFacts.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "exif/EntryItem.h"
#include "exif/ExifInfo.h"
#include "exif/MakerNotes.h"

namespace tarvelo {

namespace {

std::string Trimmed(std::string text) {
    const size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    return text.substr(first);
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string TextOf(const TExifInfo& info, uint16_t tag, TExifIFD ifd) {
    const TEntryItem* e = info.Entrys().Find(tag, ifd);
    return e && e->Format() == ftAscii ? Trimmed(EntryBytes(*e)) : std::string();
}

// The entry's first number when it is one (and not 0 unless `zero` allows it).
std::optional<double> NumberOf(const TExifInfo& info, uint16_t tag, TExifIFD ifd, bool zero = false) {
    const TEntryItem* e = info.Entrys().Find(tag, ifd);
    if (!e || e->DataCount() < 1 || e->Format() == ftAscii || e->Format() == ftUndefined ||
        !IsKnownFormat(e->Format()))
        return std::nullopt;
    const double v = EntryNumber(*e, 0);
    if (!std::isfinite(v) || (!zero && v == 0)) return std::nullopt;
    return v;
}

// The camera: its model, with the maker in front when the model does not begin with it
// ("Panasonic DMC-FZ30"; "Canon EOS 40D" and "NIKON D70" as they are).
std::string Camera(const TExifInfo& info) {
    const std::string make = TextOf(info, 0x010f, eiTIFF);
    const std::string model = TextOf(info, 0x0110, eiTIFF);
    if (model.empty()) return make;
    const std::string word = Upper(make.substr(0, make.find(' ')));
    if (word.empty() || Upper(model).rfind(word, 0) == 0) return model;
    return word == "NIKON" || word == "OLYMPUS" ? make.substr(0, word.size()) + " " + model
                                                : make + " " + model;
}

std::string Exposure(double seconds) {
    if (seconds <= 0 || seconds > 1e6) return {};
    const double inverse = 1 / seconds;
    // A fraction where the camera set one (1/250, 1/3), else a decimal (0.6 s, 2.5 s, 30 s).
    if (seconds < 1 && (seconds <= 0.25 || std::abs(inverse - std::round(inverse)) < 0.05))
        return "1/" + ShortNumber(std::round(inverse), 0) + " s";
    return ShortNumber(seconds, 1) + " s";
}

std::string Taken(const std::string& text) {
    // "YYYY:MM:DD HH:MM:SS" as "YYYY-MM-DD HH:MM"; any other text as written.
    if (text.size() >= 16 && text[4] == ':' && text[7] == ':' && text[10] == ' ' && text[13] == ':') {
        std::string out = text.substr(0, 16);
        out[4] = out[7] = '-';
        return out;
    }
    return text;
}

}  // namespace

std::string ShortNumber(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

std::vector<std::string> TShootingFacts::Parts() const {
    std::vector<std::string> parts;
    for (const std::string* p : {&camera, &lens, &focal, &aperture, &exposure, &iso, &bias, &taken})
        if (!p->empty()) parts.push_back(*p);
    return parts;
}

TShootingFacts ReadShootingFacts(const TExifInfo& info, const TMakerNote& note) {
    TShootingFacts f;
    f.camera = Camera(info);
    f.lens = TextOf(info, 0xa434, eiExif);
    if (f.lens.empty()) f.lens = Trimmed(note.lens);
    if (const auto v = NumberOf(info, 0x920a, eiExif); v && *v > 0) f.focal = ShortNumber(*v, 1) + " mm";
    if (const auto v = NumberOf(info, 0x829d, eiExif); v && *v > 0)
        f.aperture = "f/" + ShortNumber(*v, 1);
    else if (const auto apex = NumberOf(info, 0x9202, eiExif, true); apex && *apex > -2 && *apex < 40)
        f.aperture = "f/" + ShortNumber(std::pow(2.0, *apex / 2), 1);
    if (const auto v = NumberOf(info, 0x829a, eiExif))
        f.exposure = Exposure(*v);
    else if (const auto apex = NumberOf(info, 0x9201, eiExif, true); apex && std::abs(*apex) < 40)
        f.exposure = Exposure(std::pow(2.0, -*apex));
    // ISO: the EXIF speed (0x8827, its 2.3 successors), else what the maker's note says.
    std::optional<double> iso = NumberOf(info, 0x8827, eiExif);
    if (!iso) iso = NumberOf(info, 0x8833, eiExif);
    if (!iso) iso = NumberOf(info, 0x8832, eiExif);
    if (!iso && note.iso > 0) iso = note.iso;
    // A Panasonic or Leica RAW file read without its JPEG: the ISO speed of its own IFD0.
    if (const TEntryItem* version = info.Entrys().Find(0x0001, eiTIFF);
        !iso && version && version->Format() == ftUndefined)
        iso = NumberOf(info, 0x0017, eiTIFF);
    if (iso && *iso > 0) f.iso = "ISO " + ShortNumber(*iso, 0);
    if (const auto v = NumberOf(info, 0x9204, eiExif); v && std::abs(*v) < 100) {
        const std::string n = ShortNumber(*v, 1);
        if (n != "0") f.bias = (*v > 0 ? "+" : "") + n + " EV";
    }
    std::string taken = TextOf(info, 0x9003, eiExif);
    if (taken.empty()) taken = TextOf(info, 0x9004, eiExif);
    f.taken = Taken(taken);
    return f;
}

}  // namespace tarvelo
