// Writes the seed inputs of the fuzz targets into a folder: JPEG streams with EXIF blocks the test
// fixtures' byte builder composes (both byte orders, every directory, thumbnails, odd types),
// DROPFILES blocks, date texts and user comments. fuzz/run.sh adds files written by ImageMagick
// and exiftool.
//   fuzz-seeds OUTDIR
#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "exif/ExifInfo.h"
#include "support/ColourFixtures.h"
#include "support/ExifBuilder.h"
#include "support/TestFiles.h"

using namespace tarvelo;
using namespace tarvelo::test;
using namespace std::string_literals;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path out = argv[1];
    for (const char* sub : {"read", "write", "dropfiles", "texts", "colours", "raw", "xmp", "makernotes",
                            "rawpreviews", "iptc"})
        std::filesystem::create_directories(out / sub);
    int n = 0;
    auto put = [&](const char* sub, const Bytes& bytes) {
        WriteFile((out / sub / ("seed" + std::to_string(n++))).string(), bytes);
    };
    for (bool big : {false, true}) {
        TiffBuilder b(big);
        b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Ascii(0x0110, "Model"), Entry::Short(0x0112, {6}),
                  Entry::Rational(0x011A, {{72, 1}}), Entry::Ascii(0x0132, "2013:05:01 12:30:45")};
        b.exif = {Entry::Rational(0x829A, {{1, 250}}),
                  Entry::SRational(0x9204, {{-1, 3}}),
                  Entry::Undefined(0x9000, FromString("0230")),
                  Entry::Undefined(0x9101, {1, 2, 3, 0}),
                  Entry::Undefined(0x9286, FromString("UNICODE\0\xFF\xFE"
                                                      "A\0"s)),
                  Entry::Short(0x9209, {1}),
                  Entry::Short(0xA214, {1, 2}),
                  Entry::Undefined(0xA300, {3}),
                  Entry::Ascii(0x9290, "045"),
                  Entry::Undefined(0x927C, Bytes(40, 7))};
        b.gps = {Entry::Byte(0, {2, 2, 0, 0}), Entry::Ascii(1, "N"),
                 Entry::Rational(2, {{35, 1}, {39, 1}, {309, 10}}), Entry::Ascii(3, "W"),
                 Entry::Rational(4, {{139, 1}, {44, 1}, {4356, 100}})};
        b.interop = {Entry::Ascii(1, "R98"), Entry::Undefined(2, FromString("0100"))};
        // The Windows texts (UTF-16LE bytes) and a Unicode user comment, as --set writes them.
        b.ifd0.push_back(Entry::Byte(0x9C9B, {0x71, 0x5C, 0x30, 0x75, 0x0A, 0x00, 0x22, 0x00, 0, 0}));
        b.ifd0.push_back(Entry::Byte(0x9C9D, {0x41, 0x00, 0x00, 0xD8, 0x5C, 0x00}));
        b.exif.push_back(Entry::Undefined(0x9286, FromString("UNICODE\0\xFF\xFEh\0i\0"s)));
        b.ifd1 = {Entry::Short(0x0103, {6}), Entry::Long(0x0201, {0}), Entry::Long(0x0202, {100})};
        b.thmExif = {Entry::Short(0xA002, {160})};
        const Bytes tiff = b.Build();
        put("read", JpegWithExif(tiff));
        put("write", JpegWithExif(tiff));
        TiffBuilder odd(big);
        odd.ifd0 = {Entry::Field(0x0100, 13, 5, 8), Entry::Field(0x0101, 0x83, 1, 0),
                    Entry::Field(0x8769, 3, 1, 8), Entry::Field(0x0110, 2, 0xFFFFFFF0, 8),
                    Entry::Short(0x0112, {9})};
        put("read", JpegWithExif(odd.Build()));
    }
    put("read", JpegWithoutExif());
    put("read",
        Bytes{0xFF, 0xD8, 0xFF, 0xDB} + Bytes(12, 0) + Bytes{0xFF, 0xE1, 0, 8} + FromString("Exif\0\0II"s));
    // DROPFILES blocks, wide and narrow.
    Bytes wide = {20, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (char16_t c : u"/a b.jpg")
        wide.push_back(static_cast<uint8_t>(c)), wide.push_back(static_cast<uint8_t>(c >> 8));
    wide = wide + Bytes{0, 0, 0, 0};
    put("dropfiles", wide);
    put("dropfiles",
        Bytes{20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '/', 'a', 0, 0x93, 0xFA, 0, 0});
    // Texts.
    for (const std::string& t :
         {"2013:05:01 12:30:45"s, "    :  :     :  :  "s, "0000:00:00 00:00:00"s, "ASCII\0\0\0hello"s,
          "JIS\0\0\0\0\0\x1B$BF|K\\\x1B(B"s, "UNICODE\0\xFE\xFF\0A"s})
        put("texts", FromString(t));
    // Pictures tagged with colour profiles, in each format that carries one, and the profiles.
    for (const char* name : {"adobe", "p3", "big"}) {
        const QByteArray icc = MakeProfile(name);
        put("colours", Bytes(icc.begin(), icc.end()));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(qRgb(200, 60, 60));
        picture.setColorSpace(QColorSpace::fromIccProfile(icc));
        for (const char* format : {"png", "jpg", "tif", "webp"}) {
            QByteArray file;
            QBuffer buffer(&file);
            buffer.open(QIODevice::WriteOnly);
            if (picture.save(&buffer, format)) put("colours", Bytes(file.begin(), file.end()));
        }
    }
    // RAW containers, each after the byte that chooses its walk (the target's order: CR2, ORF,
    // RW2, RAF, CR3, MRW, CRW).
    {
        auto be32 = [](uint32_t v) {
            return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        };
        auto box = [&](const char* type, const Bytes& payload) {
            return be32(static_cast<uint32_t>(8 + payload.size())) + FromString(std::string(type, 4)) +
                   payload;
        };
        TiffBuilder camera;
        camera.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Ascii(0x0110, "Model")};
        camera.exif = {Entry::Rational(0x829A, {{1, 250}}), Entry::Short(0x8827, {100})};
        camera.gps = {Entry::Ascii(1, "N")};
        const Bytes tiff = camera.Build();
        Bytes orf = tiff;
        orf[2] = 'R', orf[3] = 'O';
        put("raw", Bytes{1} + orf);
        TiffBuilder rw2;
        rw2.ifd0 = {Entry::Ascii(0x010F, "Panasonic"), Entry::Undefined(0x002E, JpegWithExif(tiff))};
        Bytes rw2File = rw2.Build();
        rw2File[2] = 0x55, rw2File[3] = 0;
        put("raw", Bytes{2} + rw2File);
        Bytes raf = FromString("FUJIFILMCCD-RAW 0201FF383501");
        raf.resize(84, 0);
        const Bytes jpeg = JpegWithExif(tiff);
        put("raw",
            Bytes{3} + raf + be32(100) + be32(static_cast<uint32_t>(jpeg.size())) + Bytes(8, 0) + jpeg);
        const Bytes uuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                            0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
        put("raw",
            Bytes{4} + box("ftyp", FromString("crx ") + Bytes(4, 0)) +
                box("moov", box("uuid", uuid + box("CMT1", tiff) + box("CMT2", tiff) + box("CMT4", tiff))));
        put("raw", Bytes{5} + FromString("\0MRM"s) + be32(static_cast<uint32_t>(8 + tiff.size())) +
                       FromString("\0TTW"s) + be32(static_cast<uint32_t>(tiff.size())) + tiff);
        Bytes cr2 = tiff;
        put("raw", Bytes{0} + cr2);
    }
    // XMP packets as Lightroom, darktable and Windows write them, a sidecar, and a JPEG with one.
    for (
        const std::string& xml :
        {"<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
         "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3' xmp:Label='Red'/></rdf:RDF></x:xmpmeta>"
         "<?xpacket end='w'?>"s,
         "<?xml version='1.0'?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
         "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
         "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/' "
         "xmlns:darktable='http://darktable.sf.net/'><xmp:Rating>-1</xmp:Rating><dc:subject><rdf:Bag>"
         "<rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject><darktable:history><rdf:Seq><rdf:li "
         "darktable:operation='exposure'/></rdf:Seq></darktable:history></rdf:Description></rdf:RDF></x:xmpmeta>"s,
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
         "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description "
         "xmlns:MicrosoftPhoto='http://ns.microsoft.com/photo/1.0/'><MicrosoftPhoto:Rating>75"
         "</MicrosoftPhoto:Rating></rdf:Description></rdf:RDF></x:xmpmeta>"s}) {
        put("xmp", FromString(xml));
        const Bytes name = FromString("http://ns.adobe.com/xap/1.0/"s + '\0');
        const Bytes payload = name + FromString(xml);
        const Bytes plain = JpegWithoutExif();
        put("xmp", Bytes{0xFF, 0xD8} + Segment(0xFFE1, payload) + Bytes(plain.begin() + 2, plain.end()));
    }
    // Maker notes: the maker's index and the flags, then each layout's head and a small directory
    // whose first entry points at a record after it.
    const auto directory = [](bool big, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        TiffBuilder order(big);
        Bytes out;
        order.Put16(out, 2);
        order.Put16(out, tag);
        order.Put16(out, type);
        order.Put32(out, count);
        order.Put32(out, value);
        order.Put16(out, 0x0007);
        order.Put16(out, 2);
        order.Put32(out, 4);
        out = out + FromString("AF-S");
        order.Put32(out, 0);
        for (int i = 0; i < 64; ++i) out.push_back(static_cast<uint8_t>(i * 7));
        return out;
    };
    const std::vector<std::pair<uint8_t, Bytes>> notes = {
        {0, Bytes{}},
        {1, FromString("Nikon") + Bytes{0, 2, 0x10, 0, 0} + FromString("MM") + Bytes{0, 42, 0, 0, 0, 8}},
        {1, FromString("Nikon") + Bytes{0, 1, 0}},
        {2, FromString("SONY DSC ") + Bytes{0, 0, 0}},
        {4, FromString("FUJIFILM") + Bytes{12, 0, 0, 0}},
        {5, FromString("OLYMPUS") + Bytes{0} + FromString("II") + Bytes{3, 0}},
        {6, FromString("OM SYSTEM") + Bytes{0, 0, 0} + FromString("II") + Bytes{4, 0}},
        {7, FromString("Panasonic") + Bytes{0, 0, 0}},
        {8, FromString("AOC") + Bytes{0} + FromString("MM")},
        {9, FromString("Apple iOS") + Bytes{0, 0, 1} + FromString("MM")}};
    for (const auto& [maker, head] : notes)
        for (const auto& [tag, type] : {std::pair<uint16_t, uint16_t>{0x0026, 3}, {0x2010, 13}, {0x1023, 3}})
            for (const uint8_t flags : {0, 3, 4}) {
                const bool big = (flags & 1) || maker == 9;
                put("makernotes", Bytes{maker, flags} + head +
                                      directory(big, tag, type, 24, static_cast<uint32_t>(head.size() + 30)));
            }
    // RAW files with their pictures in IFD0 (JPEGInterchangeFormat), in a JPEG strip and after
    // the end (cut short), in either byte order: the walk that finds whole embedded JPEGs.
    for (const bool big : {false, true})
        for (const int form : {0, 1, 2}) {
            const Bytes jpeg = JpegWithoutExif(64, 48);
            uint32_t at = 0;
            Bytes built;
            for (int pass = 0; pass < 2; ++pass) {
                TiffBuilder b(big);
                const uint32_t offset = form == 2 ? at + 4096 : at;
                if (form == 1)
                    b.ifd0 = {Entry::Short(0x0103, {7}), Entry::Long(0x0111, {offset}),
                              Entry::Long(0x0117, {static_cast<uint32_t>(jpeg.size())})};
                else
                    b.ifd0 = {Entry::Long(0x0201, {offset}),
                              Entry::Long(0x0202, {static_cast<uint32_t>(jpeg.size())})};
                b.ifd1 = {Entry::Long(0x0201, {offset}),
                          Entry::Long(0x0202, {static_cast<uint32_t>(jpeg.size())})};
                b.trailer = jpeg;
                built = b.Build();
                at = b.TrailerOffset();
            }
            put("rawpreviews", built);
        }
    // IPTC IIM in its three faces: datasets, a resource block, a JPEG's APP13 segment.
    {
        const auto dataset = [](int record, int number, const std::string& text) {
            Bytes out = {0x1C, uint8_t(record), uint8_t(number), uint8_t(text.size() >> 8),
                         uint8_t(text.size())};
            out.insert(out.end(), text.begin(), text.end());
            return out;
        };
        const Bytes iim = dataset(1, 90, "\x1b%G") + dataset(2, 120, "Caption") + dataset(2, 25, "kw") +
                          dataset(2, 55, "20240501") + Bytes{0x1C, 2, 105, 0x80, 0x02, 0x00, 0x03} +
                          FromString("abc");
        const Bytes resource = FromString("8BIM") + Bytes{0x04, 0x04, 0, 0, 0, 0, 0, uint8_t(iim.size())} +
                               iim + (iim.size() & 1 ? Bytes{0} : Bytes{});
        put("iptc", Bytes{0} + iim);
        put("iptc", Bytes{1} + resource);
        const Bytes plain = JpegWithoutExif(16, 16);
        put("iptc", Bytes{2} + Bytes(plain.begin(), plain.begin() + 2) +
                        Segment(0xFFED, FromString(std::string("Photoshop 3.0\0", 14)) + resource) +
                        Bytes(plain.begin() + 2, plain.end()));
    }
    std::printf("%d seeds in %s\n", n, argv[1]);
    return 0;
}
