#include "summary/CaptionTemplates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "exif/ExifInfo.h"
#include "exif/MakerNotes.h"
#include "rtl/FileSystem.h"
#include "rtl/Stream.h"
#include "summary/PictureFile.h"

namespace tarvelo {

namespace {

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/tarvelo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/tarvelo";
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A date as EXIF and IPTC write it ("YYYY:MM:DD HH:MM:SS", "YYYY:MM:DD", "-" for ":" too) with a
// strftime format; the value as it is when it is no date.
std::string FormattedDate(const std::string& value, const std::string& format) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char a = 0, b = 0;
    const int n = std::sscanf(value.c_str(), "%4d%c%2d%c%2d %2d:%2d:%2d", &y, &a, &mo, &b, &d, &h, &mi, &s);
    if (n < 5 || (a != ':' && a != '-') || a != b || mo < 1 || mo > 12 || d < 1 || d > 31) return value;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = n >= 6 ? h : 0;
    tm.tm_min = n >= 7 ? mi : 0;
    tm.tm_sec = n >= 8 ? s : 0;
    // The day of the week, for %a and %A.
    std::tm normal = tm;
    std::mktime(&normal);
    tm.tm_wday = normal.tm_wday;
    tm.tm_yday = normal.tm_yday;
    char out[256];
    const size_t written = std::strftime(out, sizeof out, format.c_str(), &tm);
    return written > 0 ? std::string(out, written) : std::string();
}

std::string ValueOf(const std::string& name, const TVariableSource& source) {
    const TCaptions& c = source.captions;
    if (name == "FileName") return BaseName(source.fileName);
    if (name == "FileStem") {
        const std::string base = BaseName(source.fileName);
        const size_t dot = base.find_last_of('.');
        return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    }
    if (name == "Lens") {
        for (const TTagValue& t : source.tags)
            if (t.name == "LensModel" && !t.value.empty()) return t.value;
        return source.facts.lens;
    }
    if (name == "Camera") return source.facts.camera;
    const std::map<std::string, const std::string*> captions = {
        {"Title", &c.title},       {"Caption", &c.description}, {"Description", &c.description},
        {"Headline", &c.headline}, {"Creator", &c.creator},     {"Rights", &c.rights},
        {"City", &c.city},         {"State", &c.state},         {"Country", &c.country},
        {"Location", &c.location}};
    if (const auto found = captions.find(name); found != captions.end() && !found->second->empty())
        return *found->second;
    // A tag by its name: the first group that has it, a list's values (IPTC's Keywords, an XMP
    // array's items) joined by ", ".
    std::string joined;
    const std::string* group = nullptr;
    for (const TTagValue& t : source.tags) {
        if (t.name != name || (group && t.group != *group)) continue;
        joined += (group ? ", " : "") + t.value;
        group = &t.group;
    }
    return joined;
}

bool IsCodeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

TVariableSource ReadVariableSource(const std::string& fileName) {
    TVariableSource source;
    source.fileName = fileName;
    try {
        source.tags = ReadFileTags(fileName).tags;
        TExifInfo info;
        TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
        const bool exif = ReadPictureExifQuietly(stream, info);
        if (exif) source.facts = ReadShootingFacts(info, ReadMakerNote(info));
        source.captions = ReadCaptions(fileName, exif ? &info : nullptr);
    } catch (const std::exception&) {
        // What cannot be read fills nothing.
    }
    return source;
}

std::string FillVariables(const std::string& text, const TVariableSource& source) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        const size_t close = c == '{' ? text.find('}', i + 1) : std::string::npos;
        if (close == std::string::npos || close - i > 256) {
            out += c;
            continue;
        }
        const std::string inside = text.substr(i + 1, close - i - 1);
        const size_t colon = inside.find(':');
        const std::string name = inside.substr(0, colon);
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char k) { return IsCodeCharacter(k) || k == '-'; })) {
            out += c;
            continue;
        }
        const std::string value = ValueOf(name, source);
        out += colon == std::string::npos || value.empty() ? value
                                                           : FormattedDate(value, inside.substr(colon + 1));
        i = close;
    }
    return out;
}

bool HasVariables(const TCaptionsEdit& edit) {
    const auto has = [](const std::string& t) { return t.find('{') != std::string::npos; };
    for (const auto& [field, value] : edit.set)
        if (has(value)) return true;
    for (const auto* list : {&edit.keywords, &edit.add, &edit.remove})
        for (const std::string& k : *list)
            if (has(k)) return true;
    return false;
}

TCaptionsEdit FilledEdit(const TCaptionsEdit& edit, const TVariableSource& source) {
    TCaptionsEdit filled = edit;
    for (auto& [field, value] : filled.set) value = FillVariables(value, source);
    for (auto* list : {&filled.keywords, &filled.add, &filled.remove}) {
        std::vector<std::string> kept;
        for (const std::string& k : *list)
            if (std::string v = FillVariables(k, source); !v.empty()) kept.push_back(std::move(v));
        *list = std::move(kept);
    }
    return filled;
}

std::string CaptionTemplatesFile() {
    return ConfigFolder() + "/caption-templates";
}

std::vector<TCaptionTemplate> ReadCaptionTemplates(const std::string& file) {
    std::vector<TCaptionTemplate> out;
    std::string text;
    try {
        TFileStream stream(file, TFileStream::Mode::fmOpenRead);
        const int64_t size = std::min<int64_t>(stream.Size(), int64_t{4} << 20);
        text.resize(static_cast<size_t>(size));
        if (size > 0 && stream.Read(text.data(), size) != size) return out;
    } catch (const std::exception&) {
        return out;
    }
    std::string lines;
    auto flush = [&] {
        if (!out.empty()) out.back().edit = CaptionsEditFromLines(lines);
        lines.clear();
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            flush();
            out.push_back({line.substr(1, line.size() - 2), {}});
        } else if (!out.empty()) {
            lines += line + "\n";
        }
    }
    flush();
    return out;
}

void WriteCaptionTemplates(const std::string& file, const std::vector<TCaptionTemplate>& templates) {
    std::string text;
    for (const TCaptionTemplate& t : templates) {
        std::string name = t.name;
        for (char& c : name)
            if (c == '\n' || c == '\r') c = ' ';
        text += "[" + name + "]\n" + CaptionsEditLines(t.edit) + "\n";
    }
    MakeFolders(FolderOf(file));
    WriteFileWhole(file, TMemoryStream(std::vector<uint8_t>(text.begin(), text.end())));
}

std::string ReplacementCodesFile() {
    return ConfigFolder() + "/codes.txt";
}

std::map<std::string, std::string> ReadReplacementCodes(const std::string& file) {
    std::map<std::string, std::string> codes;
    std::string text;
    try {
        TFileStream stream(file, TFileStream::Mode::fmOpenRead);
        const int64_t size = std::min<int64_t>(stream.Size(), int64_t{4} << 20);
        text.resize(static_cast<size_t>(size));
        if (size > 0 && stream.Read(text.data(), size) != size) return codes;
    } catch (const std::exception&) {
        return codes;
    }
    size_t at = 0;
    while (at < text.size() && codes.size() < kMostCodes) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string code = line.substr(0, tab);
        if (!code.empty() && code.front() == '#') code.erase(0, 1);
        if (code.empty() || code.size() > 64 || !std::all_of(code.begin(), code.end(), IsCodeCharacter))
            continue;
        codes.emplace(code, line.substr(tab + 1));
    }
    return codes;
}

std::string ReplaceCodes(const std::string& text, const std::map<std::string, std::string>& codes) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && (i == 0 || !IsCodeCharacter(text[i - 1]))) {
            size_t end = i + 1;
            while (end < text.size() && IsCodeCharacter(text[end])) ++end;
            if (const auto found = codes.find(text.substr(i + 1, end - i - 1));
                end > i + 1 && found != codes.end()) {
                out += found->second;
                i = end - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string ReplaceCodeBefore(const std::string& text, size_t& before,
                              const std::map<std::string, std::string>& codes) {
    // The character typed last ends the code, and is no part of one.
    if (before < 2 || before > text.size() || IsCodeCharacter(text[before - 1])) return text;
    const size_t end = before - 1;
    size_t start = end;
    while (start > 0 && IsCodeCharacter(text[start - 1])) --start;
    if (start == end || start == 0 || text[start - 1] != '#') return text;
    if (start >= 2 && IsCodeCharacter(text[start - 2])) return text;
    const auto found = codes.find(text.substr(start, end - start));
    if (found == codes.end()) return text;
    std::string out = text.substr(0, start - 1) + found->second + text.substr(end);
    before = before - (end - start + 1) + found->second.size();
    return out;
}

}  // namespace tarvelo
