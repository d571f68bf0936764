// The maker notes: one small fixture per maker's layout and rule for where its offsets count
// from (the TIFF header, the note's start, the note's own TIFF header), read into exiftool's
// names and values and into focus areas; a damaged note costs nothing else of the read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "exif/ExifInfo.h"
#include "exif/MakerNotes.h"
#include "support/ExifBuilder.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;
using test::TiffBuilder;

size_t TypeSize(uint16_t type) {
    switch (type) {
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 1;
    }
}

// A maker's directory written after `head`, its values that do not fit an entry after it; their
// offsets are the place in the note plus `base` (0: from the note's start; the note's own place
// in the block: from the TIFF header; minus the place of an inner TIFF header).
Bytes Note(const Bytes& head, const std::vector<Entry>& entries, bool big, int64_t base) {
    const auto put = [&](Bytes& out, uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * (big ? n - 1 - i : i))));
    };
    const auto valueBytes = [&](const Entry& e) {
        if (!e.raw.empty()) return e.raw;
        Bytes out;
        const size_t size = TypeSize(e.type);
        if (size == 8)
            for (size_t i = 0; i + 1 < e.numbers.size(); i += 2)
                put(out, e.numbers[i], 4), put(out, e.numbers[i + 1], 4);
        else
            for (const uint64_t v : e.numbers) put(out, v, size);
        return out;
    };
    Bytes out = head;
    const size_t dir = out.size();
    size_t data = dir + 2 + 12 * entries.size() + 4;
    Bytes values;
    put(out, entries.size(), 2);
    for (const Entry& e : entries) {
        const Bytes v = valueBytes(e);
        put(out, e.tag, 2);
        put(out, e.type, 2);
        put(out, e.count ? e.count : v.size() / TypeSize(e.type), 4);
        if (e.fixedValueField) {
            put(out, e.valueField, 4);
        } else if (v.size() <= 4) {
            Bytes field = v;
            field.resize(4, 0);
            out.insert(out.end(), field.begin(), field.end());
        } else {
            put(out, static_cast<uint64_t>(static_cast<int64_t>(data + values.size()) + base), 4);
            values.insert(values.end(), v.begin(), v.end());
            if (values.size() % 2) values.push_back(0);
        }
    }
    put(out, 0, 4);
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

Bytes Text(const std::string& s) {
    return test::FromString(s);
}

// A camera's block with `note` as its maker note; the note laid out by `make` from where it
// lands in the block (a rule of the TIFF header needs the note's place).
struct TCamera {
    std::string make, model;
    bool big = false;
    std::function<Bytes(int64_t noteAt)> note;
    std::vector<Entry> exif;
};

TMakerNote Read(const TCamera& c, uint16_t width = 640, uint16_t height = 480) {
    int64_t at = 0;
    Bytes built;
    // The note's place is known once the block is laid out; the note keeps its size.
    for (int pass = 0; pass < 2; ++pass) {
        TiffBuilder b(c.big);
        b.ifd0 = {Entry::Ascii(0x010F, c.make), Entry::Ascii(0x0110, c.model)};
        b.exif = c.exif;
        b.exif.push_back(Entry::Undefined(0x927C, c.note(at)));
        built = b.Build();
        const Bytes note = c.note(at);
        const auto found = std::search(built.begin(), built.end(), note.begin(), note.end());
        at = found - built.begin();
    }
    TMemoryStream stream(test::JpegWithExif(built, width, height));
    TExifInfo info;
    info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
    info.ReadExifData(stream);
    return ReadMakerNote(info);
}

std::map<std::string, std::string> Tags(const TMakerNote& note) {
    std::map<std::string, std::string> out;
    for (const TMakerTag& t : note.tags) out[t.group + ":" + t.name] = t.value;
    return out;
}

Entry Shorts(uint16_t tag, std::vector<uint64_t> values, uint16_t type = 3) {
    Entry e;
    e.tag = tag;
    e.type = type;
    e.numbers = std::move(values);
    e.count = static_cast<uint32_t>(TypeSize(type) == 8 ? e.numbers.size() / 2 : e.numbers.size());
    return e;
}

struct TCase {
    const char* what;
    TCamera camera;
    std::map<std::string, std::string> tags;  // among what is read
    std::string source;                       // of the focus areas; empty: none
    TFocusArea area;                          // the first, within 0.001
    std::string reason;
};

std::vector<uint64_t> CanonSettings() {
    std::vector<uint64_t> s(46, 0);
    s[0] = 92;
    s[7] = 0;      // one-shot AF
    s[22] = 137;   // LensType
    s[23] = 70;    // MaxFocalLength
    s[24] = 24;    // MinFocalLength
    s[25] = 1;     // FocalUnits
    s[26] = 0x60;  // MaxAperture: f/2.8
    s[32] = 0xFFFF;
    return s;
}

// AFInfo2 of three points, the second selected and in focus: positions from the centre, Y up.
std::vector<uint64_t> CanonAfInfo2() {
    const auto s = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
    return {s(0),     s(2),    s(3),    s(3), s(6000), s(4000), s(6000), s(4000),  // head
            s(300),   s(300),  s(300),                                             // widths
            s(200),   s(200),  s(200),                                             // heights
            s(-1500), s(0),    s(1500),                                            // X
            s(0),     s(1000), s(0),                                               // Y, upwards
            s(2),                                                                  // in focus: point 1
            s(2)};                                                                 // selected: point 1
}

std::vector<TCase> Cases() {
    std::vector<TCase> cases;
    cases.push_back({"Canon EOS: offsets from the TIFF header, AFInfo2 with Y upwards",
                     {"Canon",
                      "Canon EOS 5D Mark IV",
                      false,
                      [](int64_t at) {
                          return Note({},
                                      {Shorts(0x0001, CanonSettings()), Shorts(0x000c, {123456}, 4),
                                       Entry::Ascii(0x0095, "EF24-70mm f/2.8L II USM"),
                                       Shorts(0x0026, CanonAfInfo2())},
                                      false, at);
                      },
                      {}},
                     {{"Canon:LensType", "137"},
                      {"Canon:MaxFocalLength", "70"},
                      {"Canon:MinFocalLength", "24"},
                      {"Canon:MaxAperture", "2.82842712474619"},
                      {"Canon:SerialNumber", "123456"},
                      {"Canon:LensModel", "EF24-70mm f/2.8L II USM"},
                      {"Canon:FocusMode", "0"},
                      {"Canon:AFAreaXPositions", "-1500 0 1500"},
                      {"Canon:AFPointsSelected", "2"}},
                     "Canon AFInfo2",
                     // Centre (3000, 2000 - 1000) of 6000 x 4000, 300 x 200.
                     {(3000 - 150) / 6000.0, (1000 - 100) / 4000.0, 0.05, 0.05, "selected"},
                     ""});
    cases.push_back(
        {"Canon big-endian PowerShot: the older AFInfo, Y downwards",
         {"Canon",
          "Canon PowerShot S40",
          true,
          [](int64_t at) {
              const auto s = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
              return Note({},
                          {Shorts(0x0012, {3, 3, 2272, 1704, 2272, 1704, 400, 300, s(-500), 0, s(500), 0, 0,
                                           s(400), 4, 2})},
                          true, at);
          },
          {}},
         {{"Canon:NumAFPoints", "3"}, {"Canon:AFAreaYPositions", "0 0 400"}, {"Canon:PrimaryAFPoint", "2"}},
         "Canon AFInfo",
         // Point 2 (bit 2 of 4): x 1136 + 500, y 852 + 400 (downwards).
         {(1636 - 200) / 2272.0, (1252 - 150) / 1704.0, 400 / 2272.0, 300 / 1704.0, "in-focus"},
         ""});
    cases.push_back({"Canon manual focus: no areas, a reason",
                     {"Canon",
                      "Canon EOS 40D",
                      false,
                      [](int64_t at) {
                          std::vector<uint64_t> s = CanonSettings();
                          s[7] = 3;
                          return Note({}, {Shorts(0x0001, s)}, false, at);
                      },
                      {}},
                     {{"Canon:FocusMode", "3"}},
                     "",
                     {},
                     "manual focus"});
    cases.push_back({"Nikon: its own TIFF header, offsets from it; LensData 0100 in the clear",
                     {"NIKON CORPORATION",
                      "NIKON D2X",
                      false,
                      [](int64_t) {
                          const Bytes head =
                              Text("Nikon") + Bytes{0, 2, 0x10, 0, 0} + Text("MM") + Bytes{0, 42, 0, 0, 0, 8};
                          Bytes lens = Text("0100") + Bytes{0, 0, 99, 72, 43, 67, 36, 36};
                          return Note(head,
                                      {Entry::Ascii(0x0007, "AF-C  "),
                                       Shorts(0x0084, {17, 1, 35, 1, 28, 10, 28, 10}, 5),
                                       Entry::Undefined(0x0088, {1, 2, 0, 4}), Entry::Undefined(0x0098, lens),
                                       Shorts(0x00a7, {12345}, 4), Entry::Ascii(0x001d, "5012345")},
                                      true, -10);
                      },
                      {}},
                     {{"Nikon:FocusMode", "AF-C  "},
                      {"Nikon:Lens", "17 35 2.8 2.8"},
                      {"Nikon:AFAreaMode", "1"},
                      {"Nikon:AFPoint", "2"},
                      {"Nikon:AFPointsInFocus", "4"},
                      {"Nikon:LensIDNumber", "99"},
                      {"Nikon:LensFStops", "6"},
                      {"Nikon:ShutterCount", "12345"},
                      {"Nikon:SerialNumber", "5012345"}},
                     "",
                     {},
                     "no focus record"});
    // AFInfo2 by its version: the live view's area (0100, byte 4 on), a Z body's (0400, byte 7 on,
    // the fields 62 bytes in), a Z body's phase-detect grid without coordinates (byte 7 off).
    const auto nikonAf = [](Bytes afInfo2) {
        return TCamera{"NIKON CORPORATION",
                       "NIKON Z 8",
                       false,
                       [afInfo2](int64_t) {
                           const Bytes head = Text("Nikon") + Bytes{0, 2, 0x10, 0, 0} + Text("MM") +
                                              Bytes{0, 42, 0, 0, 0, 8};
                           return Note(head, {Entry::Undefined(0x00b7, afInfo2)}, true, -10);
                       },
                       {}};
    };
    const auto be = [](Bytes& b, size_t at, std::vector<uint16_t> words) {
        if (b.size() < at + 2 * words.size()) b.resize(at + 2 * words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            b[at + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
            b[at + 2 * i + 1] = static_cast<uint8_t>(words[i]);
        }
    };
    {
        Bytes v0100 = Text("0100") + Bytes{1, 2, 0, 0};
        be(v0100, 0x10, {6000, 4000, 1500, 1000, 600, 400});
        cases.push_back({"Nikon AFInfo2 0100: the live view's contrast-detect area, its centre and size",
                         nikonAf(v0100),
                         {{"Nikon:AFInfo2Version", "0100"},
                          {"Nikon:ContrastDetectAF", "1"},
                          {"Nikon:AFImageWidth", "6000"},
                          {"Nikon:AFAreaXPosition", "1500"},
                          {"Nikon:AFAreaHeight", "400"}},
                         "Nikon AFInfo2",
                         {(1500 - 300) / 6000.0, (1000 - 200) / 4000.0, 0.1, 0.1, "selected"},
                         ""});
        Bytes v0400 = Text("0400") + Bytes{0, 195, 0, 1};
        be(v0400, 0x3e, {8256, 5504, 4128, 2752, 0, 0});
        cases.push_back({"Nikon AFInfo2 0400: a Z body's point without a size takes the AF point's",
                         nikonAf(v0400),
                         {{"Nikon:AFInfo2Version", "0400"}, {"Nikon:AFCoordinatesAvailable", "1"}},
                         "Nikon AFInfo2",
                         {0.5 - 0.02, 0.5 - 0.02 * 8256 / 5504, 0.04, 0.04 * 8256 / 5504, "selected"},
                         ""});
        Bytes grid = Text("0400") + Bytes{0, 197, 0, 0};
        be(grid, 0x3e, {8256, 5504, 4128, 2752, 0, 0});
        cases.push_back({"Nikon AFInfo2 0400 without coordinates: a grid not placed",
                         nikonAf(grid),
                         {{"Nikon:AFAreaMode", "197"}, {"Nikon:AFCoordinatesAvailable", "0"}},
                         "",
                         {},
                         "no focus record"});
    }
    cases.push_back(
        {"Fujifilm: little-endian in a big-endian block, offsets from the note's start",
         {"FUJIFILM",
          "X-T3",
          true,
          [](int64_t) {
              const Bytes head = Text("FUJIFILM") + Bytes{12, 0, 0, 0};
              return Note(
                  head,
                  {Entry::Ascii(0x0010, "FF02B1234567890"), Shorts(0x1021, {0}), Shorts(0x1023, {320, 240})},
                  false, 0);
          },
          {}},
         {{"FujiFilm:InternalSerialNumber", "FF02B1234567890"}, {"FujiFilm:FocusPixel", "320 240"}},
         "FujiFilm FocusPixel",
         {0.5 - 0.02, 0.5 - 0.02 * 640 / 480, 0.04, 0.04 * 640 / 480, "selected"},
         ""});
    cases.push_back(
        {"Olympus: the nested Equipment and CameraSettings directories, offsets from the note",
         {"OLYMPUS IMAGING CORP.",
          "E-M1",
          false,
          [](int64_t) {
              const Bytes head = Text("OLYMPUS") + Bytes{0} + Text("II") + Bytes{3, 0};
              // The main directory points at two directories placed after it.
              const size_t mainSize = 2 + 12 * 2 + 4;
              const Bytes equipment =
                  Note({}, {Entry::Ascii(0x0203, "OLYMPUS M.12-40mm F2.8"), Entry::Ascii(0x0101, "BHP123")},
                       false, static_cast<int64_t>(head.size() + mainSize));
              const size_t equipmentAt = head.size() + mainSize;
              const size_t settingsAt = equipmentAt + equipment.size();
              Bytes settings = Note({}, {Shorts(0x0305, {0, 0, 178, 510, 255, 510, 200, 510, 300, 510}, 10)},
                                    false, static_cast<int64_t>(settingsAt));
              Bytes note = Note(head,
                                {Entry::Field(0x2010, 13, 1, static_cast<uint32_t>(equipmentAt)),
                                 Entry::Field(0x2020, 13, 1, static_cast<uint32_t>(settingsAt))},
                                false, 0);
              return note + equipment + settings;
          },
          {}},
         {{"Olympus:LensModel", "OLYMPUS M.12-40mm F2.8"},
          {"Olympus:SerialNumber", "BHP123"},
          {"Olympus:AFPointSelected", "0.3490196078 0.5 0.3921568627 0.5882352941"}},
         "Olympus AFPointSelected",
         {178 / 510.0, 0.5, 200 / 510.0 - 178 / 510.0, 300 / 510.0 - 0.5, "selected"},
         ""});
    cases.push_back(
        {"Panasonic: offsets from the TIFF header, the AF point as fractions",
         {"Panasonic",
          "DC-G9",
          false,
          [](int64_t at) {
              return Note(Text("Panasonic") + Bytes{0, 0, 0},
                          {Shorts(0x0007, {1}), Shorts(0x004d, {1, 4, 3, 4}, 5),
                           Entry::Ascii(0x0051, "LUMIX G VARIO 12-35/F2.8")},
                          false, at);
          },
          {}},
         {{"Panasonic:AFPointPosition", "0.25 0.75"}, {"Panasonic:LensType", "LUMIX G VARIO 12-35/F2.8"}},
         "Panasonic AFPointPosition",
         {0.25 - 0.025, 0.75 - 0.025 * 4 / 3, 0.05, 0.05 * 4 / 3, "selected"},
         ""});
    cases.push_back({"Apple: big-endian, offsets from the note's start; the phone's subject from EXIF",
                     {"Apple",
                      "iPhone 12",
                      false,
                      [](int64_t) {
                          return Note(Text("Apple iOS") + Bytes{0, 0, 1} + Text("MM"),
                                      {Shorts(0x0001, {14}, 9), Shorts(0x002f, {55}, 9)}, true, 0);
                      },
                      {Shorts(0x9214, {320, 240, 100, 60})}},
                     {{"Apple:MakerNoteVersion", "14"}, {"Apple:FocusPosition", "55"}},
                     "EXIF SubjectArea",
                     {270 / 640.0, 210 / 480.0, 100 / 640.0, 60 / 480.0, "subject"},
                     ""});
    return cases;
}

// The camera of the case whose description begins with `what`.
TCamera CameraOf(const std::string& what) {
    for (const TCase& c : Cases())
        if (std::string(c.what).rfind(what, 0) == 0) return c.camera;
    ADD_FAILURE() << "no case " << what;
    return {};
}

TEST(MakerNoteReading, EachLayoutIsReadByItsOwnRule) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const TMakerNote note = Read(c.camera);
        const std::map<std::string, std::string> tags = Tags(note);
        for (const auto& [name, value] : c.tags) {
            const auto it = tags.find(name);
            ASSERT_NE(it, tags.end()) << name << " among " << tags.size();
            EXPECT_EQ(it->second, value) << name;
        }
        EXPECT_EQ(note.focus.source, c.source);
        EXPECT_EQ(note.focus.reason, c.reason);
        if (c.source.empty()) {
            EXPECT_TRUE(note.focus.areas.empty());
            continue;
        }
        ASSERT_FALSE(note.focus.areas.empty());
        const TFocusArea& a = note.focus.areas.front();
        EXPECT_NEAR(a.x, c.area.x, 1e-3);
        EXPECT_NEAR(a.y, c.area.y, 1e-3);
        EXPECT_NEAR(a.w, c.area.w, 1e-3);
        EXPECT_NEAR(a.h, c.area.h, 1e-3);
        EXPECT_EQ(a.role, c.area.role);
    }
}

// A picture whose pixels were turned a quarter after shooting (a lossless turn that sets
// Orientation 1): the AF image is landscape, the picture as stored portrait. Nothing is placed,
// and the reason says why; the same picture as the camera stored it has its areas placed.
TEST(MakerNoteReading, AreasOfAPictureTurnedAfterShootingAreNotPlacedWrong) {
    const TCamera canon = CameraOf("Canon EOS:");
    const TMakerNote stored = Read(canon, 640, 480);
    EXPECT_FALSE(stored.focus.areas.empty());
    EXPECT_DOUBLE_EQ(stored.focus.frameAspect, 1.5);
    const TMakerNote turned = Read(canon, 480, 640);
    EXPECT_TRUE(turned.focus.areas.empty());
    EXPECT_EQ(turned.focus.reason, "turned after shooting");
    EXPECT_EQ(turned.lens, stored.lens) << "the rest of the note is read as before";
}

// What the shooting-facts line takes from the note where the EXIF block lacks it: the lens (its
// name, else Canon's focal range) and the ISO speed (Canon's CameraISO, else BaseISO times
// AutoISO; Nikon's ISO).
TEST(MakerNoteReading, TheLensAndTheIsoSpeedAreNamedForTheShootingFacts) {
    const auto canon = [](std::vector<uint64_t> settings, std::vector<Entry> more) {
        return TCamera{"Canon",
                       "Canon PowerShot G2",
                       false,
                       [=](int64_t at) {
                           std::vector<Entry> entries = {Shorts(0x0001, settings)};
                           entries.insert(entries.end(), more.begin(), more.end());
                           return Note({}, entries, false, at);
                       },
                       {}};
    };
    const auto settings = [](uint64_t cameraIso) {
        std::vector<uint64_t> s = CanonSettings();
        s[16] = cameraIso;
        return s;
    };
    const auto nikon = [](std::vector<Entry> entries) {
        return TCamera{"NIKON CORPORATION",
                       "NIKON D1X",
                       false,
                       [=](int64_t) {
                           const Bytes head = Text("Nikon") + Bytes{0, 2, 0x10, 0, 0} + Text("MM") +
                                              Bytes{0, 42, 0, 0, 0, 8};
                           return Note(head, entries, true, -10);
                       },
                       {}};
    };
    struct TFacts {
        const char* what;
        TCamera camera;
        std::string lens;
        double iso;
    };
    const std::vector<TFacts> cases = {
        {"Canon: the lens by name wins over its focal range", CameraOf("Canon EOS:"),
         "EF24-70mm f/2.8L II USM", 0},
        {"Canon: a lens unnamed by its focal range; CameraISO with 0x4000",
         canon(settings(0x4000 | 3200), {}), "24-70mm", 3200},
        {"Canon: an early model's ISO code", canon(settings(17), {}), "24-70mm", 100},
        {"Canon: automatic ISO from BaseISO and AutoISO",
         canon(settings(15), {Shorts(0x0004, {68, 32, 160, 0})}), "24-70mm", 200},
        {"Canon: AutoISO 0 is no automatic raise", canon(settings(0), {Shorts(0x0004, {68, 0, 128, 0})}),
         "24-70mm", 50},
        {"Nikon: ISO's second value; the lens as exiftool prints it",
         nikon({Shorts(0x0002, {0, 200}), Shorts(0x0084, {17, 1, 35, 1, 28, 10, 28, 10}, 5)}),
         "17-35mm f/2.8", 200},
        {"Nikon: apertures that differ", nikon({Shorts(0x0084, {18, 1, 105, 1, 35, 10, 56, 10}, 5)}),
         "18-105mm f/3.5-5.6", 0},
        {"Olympus: the lens from its Equipment directory", CameraOf("Olympus:"), "OLYMPUS M.12-40mm F2.8", 0},
    };
    for (const TFacts& c : cases) {
        SCOPED_TRACE(c.what);
        const TMakerNote note = Read(c.camera);
        EXPECT_EQ(note.lens, c.lens);
        EXPECT_EQ(note.iso, c.iso);
    }
}

// Damaged notes: cut short, offsets beyond the note, a directory of absurd size, another maker's
// bytes under this maker's name. Nothing is invented, nothing throws, the block's rows stand.
TEST(MakerNoteReading, ADamagedNoteGivesWhatItCanAndCostsNothingElse) {
    const std::vector<TCase> cases = Cases();
    struct TDamage {
        const char* what;
        std::function<Bytes(Bytes)> damage;
    };
    const std::vector<TDamage> damages = {
        {"cut to its first 20 bytes",
         [](Bytes b) { return Bytes(b.begin(), b.begin() + std::min<size_t>(20, b.size())); }},
        {"every byte after the head 0xFF",
         [](Bytes b) {
             std::fill(b.begin() + std::min<size_t>(16, b.size()), b.end(), 0xFF);
             return b;
         }},
        {"empty", [](Bytes) { return Bytes{}; }},
        {"a count of 60000 entries",
         [](Bytes b) {
             for (size_t i = 0; i + 1 < b.size() && i < 20; ++i) b[i] = 0xEA;
             return b;
         }},
    };
    for (const TCase& c : cases)
        for (const TDamage& d : damages) {
            SCOPED_TRACE(std::string(c.what) + ": " + d.what);
            TCamera damaged = c.camera;
            damaged.note = [&, original = c.camera.note](int64_t at) { return d.damage(original(at)); };
            TMakerNote note;
            EXPECT_NO_THROW(note = Read(damaged));
            for (const TFocusArea& a : note.focus.areas) {
                EXPECT_GE(a.x, 0);
                EXPECT_LE(a.x + a.w, 1.0001);
            }
        }
    // A note of nothing but 0xFF bytes: no maker tag, and the block's own rows read in full.
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Ascii(0x0110, "Canon EOS 40D")};
    b.exif = {Entry::Rational(0x829A, {{1, 250}}), Entry::Undefined(0x927C, Bytes(37, 0xFF))};
    TMemoryStream stream(test::JpegWithExif(b.Build()));
    TExifInfo info;
    info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
    info.ReadExifData(stream);
    EXPECT_EQ(ReadMakerNote(info).tags.size(), 0u);
    EXPECT_EQ(info.ExposureTime().Text(), u"1/250");
}

}  // namespace
}  // namespace tarvelo
