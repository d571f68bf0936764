// Reading what a file says of its colours, from bytes built for each case: JPEG's APP2 chunks in
// any order, damaged sets, PNG's chunks, WebP's and TIFF's profiles, and lengths that lie.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <QByteArray>
#include <QtEndian>

#include "codec/ColourProfile.h"
#include "codec/ColourTransform.h"
#include "support/ColourFixtures.h"

namespace tarvelo {
namespace {

using TSource = TColourDescription::TSource;

QByteArray Big16(int v) {
    QByteArray b(2, 0);
    qToBigEndian(uint16_t(v), b.data());
    return b;
}
QByteArray Little16(int v) {
    QByteArray b(2, 0);
    qToLittleEndian(uint16_t(v), b.data());
    return b;
}
QByteArray Big32(uint32_t v) {
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}
QByteArray Little32(uint32_t v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// A profile's stand-in: bytes that are recognisably these.
QByteArray Profile(int size) {
    QByteArray p(size, 0);
    // The pattern repeats every 256 bytes, but pieces cut at 1000 and 2000 begin with different
    // bytes, 3, 91 and 179, so joining them in the wrong order is noticed.
    for (int i = 0; i < size; ++i) p[i] = char(i * 7 + 3);
    return p;
}

// The length field counts itself, the 12-byte identifier, the two numbering bytes and the part,
// but not the marker: a 1000-byte part gives 1016. The identifier's size is passed because its
// closing zero belongs to it.
QByteArray App2(int sequence, int count, const QByteArray& part) {
    return QByteArray("\xFF\xE2") + Big16(2 + 14 + int(part.size())) + QByteArray("ICC_PROFILE\0", 12) +
           char(sequence) + char(count) + part;
}

// SOI, the segments, a start of scan and a few bytes of it.
QByteArray Jpeg(const QByteArray& segments) {
    // The start marker and the JFIF segment take 20 bytes, so the first segment passed in has its
    // marker at offset 20 and its length at 22. The length tests depend on these offsets.
    return QByteArray("\xFF\xD8") + QByteArray("\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18) +
           segments + QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) + QByteArray(64, '\x55');
}

TEST(ColourProfile, JpegChunksAreJoinedInSequenceOrderAndDamagedSetsSayNothing) {
    const QByteArray profile = Profile(3000);
    const QByteArray a = profile.left(1000), b = profile.mid(1000, 1000), c = profile.mid(2000);
    // Sequence numbers run from 1 to the count, and all segments must state the same count. Order
    // in the file does not matter, but one missing, repeated or out-of-range number discards the
    // whole set instead of giving part of a profile.
    const struct {
        const char* what;
        QByteArray segments;
        bool read;
    } cases[] = {
        {"one chunk", App2(1, 1, profile), true},
        {"three in order", App2(1, 3, a) + App2(2, 3, b) + App2(3, 3, c), true},
        {"three out of order", App2(3, 3, c) + App2(1, 3, a) + App2(2, 3, b), true},
        {"other segments between", App2(1, 2, a) + QByteArray("\xFF\xE1\x00\x04zz", 6) + App2(2, 2, b + c),
         true},
        {"one missing", App2(1, 3, a) + App2(3, 3, c), false},
        {"one repeated", App2(1, 3, a) + App2(2, 3, b) + App2(2, 3, b) + App2(3, 3, c), false},
        {"counts that differ", App2(1, 3, a) + App2(2, 2, b) + App2(3, 3, c), false},
        {"a sequence number of zero", App2(0, 1, profile), false},
        {"a sequence number beyond the count", App2(2, 1, profile), false},
        {"no profile", QByteArray("\xFF\xE1\x00\x04zz", 6), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TColourDescription d = ColourDescriptionOf(Jpeg(c.segments));
        EXPECT_EQ(d.source, c.read ? TSource::Icc : TSource::None);
        if (c.read) {
            EXPECT_EQ(d.icc, profile);
        }
    }
}

TEST(ColourProfile, JpegSegmentsThatLieAboutTheirLengthSayNothing) {
    // The profile's segment runs from 20 to 538, so every cut falls inside it: 24 just after the
    // length, 30 within the identifier, 40 two bytes into the profile, 520 with 18 bytes lacking.
    const QByteArray whole = Jpeg(App2(1, 1, Profile(500)));
    // Cut anywhere inside the profile's segment, or with its length past the file's end.
    for (const qsizetype cut : {24, 30, 40, 300, 520}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ColourDescriptionOf(whole.left(cut)).source, TSource::None);
    }
    QByteArray longer = whole;
    // States 65535 bytes in a file of 612. Nothing is cut here, so the length alone must make the
    // reader give up.
    longer.replace(22, 2, Big16(0xFFFF));
    EXPECT_EQ(ColourDescriptionOf(longer).source, TSource::None);
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
    // The length counts the data alone, while the checksum covers type and data, so these two are
    // joined first.
    const QByteArray body = QByteArray(type) + data;
    return Big32(uint32_t(data.size())) + body +
           Big32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
}

// Puts the chunks between IHDR and IDAT, where PNG expects its colour information. The two bytes
// in IDAT are no compressed picture, so the expected answers must come without decoding pixels.
QByteArray Png(const QByteArray& chunks) {
    const QByteArray header = Big32(1) + Big32(1) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n") + PngChunk("IHDR", header) + chunks + PngChunk("IDAT", "xx") +
           PngChunk("IEND", {});
}

QByteArray Deflated(const QByteArray& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), 0);
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
             uLong(bytes.size()));
    // compress has set size to the bytes really written; without the cut, zeros would trail the
    // compressed stream.
    out.resize(qsizetype(size));
    return out;
}

QByteArray Chrm(std::initializer_list<double> xy) {
    QByteArray data;
    // PNG stores a chromaticity times 100000, so 0.3127 becomes 31270. Adding 0.5 rounds to
    // nearest, as a product just below a whole number would otherwise lose one.
    for (const double v : xy) data += Big32(uint32_t(v * 100000 + 0.5));
    return data;
}

TEST(ColourProfile, PngNamesItsColoursByProfileByNameOrByChromaticities) {
    const QByteArray profile = Profile(2000);
    // The name's ending zero and a zero for the compression method precede the deflated bytes; the
    // size of 6 keeps both.
    const QByteArray iccp = PngChunk("iCCP", QByteArray("name\0\0", 6) + Deflated(profile));
    // White comes first, then red, green and blue. This set differs from the sRGB one below only
    // in green, so that point decides between Primaries and Srgb.
    const QByteArray adobe = Chrm({0.3127, 0.329, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06});
    const QByteArray srgbPrimaries = Chrm({0.3127, 0.329, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06});
    // gAMA holds the exponent times 100000: 45455 is 1/2.2 and 100000 is linear. Points and gamma
    // that match sRGB are reported as Srgb, not Primaries. A white of 0.9 and 0.9 is impossible,
    // since x and y cannot add up to more than 1.
    const struct {
        const char* what;
        QByteArray chunks;
        TSource source;
    } cases[] = {
        {"a profile", iccp, TSource::Icc},
        {"a profile before the sRGB chunk wins", iccp + PngChunk("sRGB", "\0"), TSource::Icc},
        {"the sRGB chunk", PngChunk("sRGB", QByteArray(1, 0)), TSource::Srgb},
        {"Adobe RGB's chromaticities", PngChunk("cHRM", adobe) + PngChunk("gAMA", Big32(45455)),
         TSource::Primaries},
        {"sRGB's chromaticities and gamma", PngChunk("cHRM", srgbPrimaries) + PngChunk("gAMA", Big32(45455)),
         TSource::Srgb},
        {"a gamma alone", PngChunk("gAMA", Big32(100000)), TSource::Primaries},
        {"nothing", {}, TSource::None},
        {"a damaged compressed profile",
         PngChunk("iCCP", QByteArray("name\0\0", 6) + Deflated(profile).left(30)), TSource::None},
        {"chromaticities that cannot be",
         PngChunk("cHRM", Chrm({0.9, 0.9, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06})), TSource::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TColourDescription d = ColourDescriptionOf(Png(c.chunks));
        EXPECT_EQ(d.source, c.source);
        if (c.source == TSource::Icc) {
            EXPECT_EQ(d.icc, profile);
        }
    }
    // A profile after the pixels is not looked for.
    QByteArray late = Png({});
    // IEND's type follows its 4-byte length, so stepping back 4 inserts the chunk between IDAT and
    // IEND. The same chunk gave Icc ahead of the pixels, so its place alone causes the None.
    late.insert(late.indexOf("IEND") - 4, iccp);
    EXPECT_EQ(ColourDescriptionOf(late).source, TSource::None);
}

TEST(ColourProfile, WebpAndTiffCarryTheirProfilesInTheirOwnPlaces) {
    const QByteArray profile = Profile(501);  // odd: a RIFF chunk is padded
    // The size field says 501, without the padding byte; the comparison below fails if the reader
    // takes the padding for profile data.
    const QByteArray iccp =
        QByteArray("ICCP") + Little32(uint32_t(profile.size())) + profile + QByteArray(1, 0);
    const QByteArray vp8x = QByteArray("VP8X") + Little32(10) + QByteArray("\x20\0\0\0\0\0\0\0\0\0", 10);
    const QByteArray chunks = vp8x + iccp + QByteArray("VP8 ") + Little32(4) + QByteArray(4, 0);
    const QByteArray webp = QByteArray("RIFF") + Little32(uint32_t(4 + chunks.size())) + "WEBP" + chunks;
    EXPECT_EQ(ColourDescriptionOf(webp).icc, profile);

    // TIFF, both byte orders: the profile's entry in the first directory, the profile after it.
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        const auto u16 = [big](int v) { return big ? Big16(v) : Little16(v); };
        const auto u32 = [big](uint32_t v) { return big ? Big32(v) : Little32(v); };
        QByteArray tiff = QByteArray(big ? "MM" : "II") + u16(42) + u32(8);
        tiff += u16(2);
        tiff += u16(256) + u16(3) + u32(1) + u16(1) + u16(0);  // ImageWidth
        // The profile lands at offset 38: 8 bytes of header, 2 for the entry count, 24 for two
        // 12-byte entries and 4 for the next directory's offset. Tags must ascend, so 34675
        // follows 256.
        tiff += u16(34675) + u16(7) + u32(uint32_t(profile.size())) + u32(8 + 2 + 24 + 4);
        tiff += u32(0);
        tiff += profile;
        EXPECT_EQ(ColourDescriptionOf(tiff).icc, profile);
        // The entry still promises 501 bytes and 500 are left: refused, not handed back shorter.
        EXPECT_EQ(ColourDescriptionOf(tiff.left(tiff.size() - 1)).source, TSource::None)
            << "a profile cut short";
    }
}

TEST(ColourProfile, HeifCodePointsNameTheirSpaces) {
    const float unused[2] = {0, 0};
    const float d65[2] = {0.3127f, 0.329f};
    const float p3[3][2] = {{0.68f, 0.32f}, {0.265f, 0.69f}, {0.15f, 0.06f}};
    const float bt709[3][2] = {{0.64f, 0.33f}, {0.30f, 0.60f}, {0.15f, 0.06f}};
    EXPECT_EQ(NclxDescription(2, 2, unused, unused, unused, unused).source, TSource::Srgb) << "unspecified";
    EXPECT_EQ(NclxDescription(1, 13, d65, bt709[0], bt709[1], bt709[2]).source, TSource::Srgb)
        << "BT.709, sRGB";
    const TColourDescription displayP3 = NclxDescription(12, 13, d65, p3[0], p3[1], p3[2]);
    EXPECT_EQ(displayP3.source, TSource::Primaries);
    EXPECT_NEAR(displayP3.red[0], 0.68, 1e-4);
    // The P3 points merely fill the arguments; the check is that code 16 selects PQ and 18 selects
    // HLG.
    EXPECT_EQ(NclxDescription(9, 16, d65, p3[0], p3[1], p3[2]).transfer, TTransfer::Pq);
    EXPECT_EQ(NclxDescription(9, 18, d65, p3[0], p3[1], p3[2]).transfer, TTransfer::Hlg);
}

TEST(ColourTransform, HdrAndOtherSpacesConvertWithinTheChannelsRange) {
    // PQ's and HLG's brightest values stay within the display's white; nothing wraps round.
    const float d65[2] = {0.3127f, 0.329f};
    const float bt2020[3][2] = {{0.708f, 0.292f}, {0.170f, 0.797f}, {0.131f, 0.046f}};
    for (const int transfer : {16, 18, 8, 1}) {
        SCOPED_TRACE(transfer);
        const TColourDescription d = NclxDescription(9, transfer, d65, bt2020[0], bt2020[1], bt2020[2]);
        ASSERT_TRUE(UsableProfile(d));
        const TColourTransformPtr t = TransformToSrgb(d);
        ASSERT_TRUE(t);
        QRgb pixels[4] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(128, 128, 128)};
        t->Apply(pixels, pixels, 4);
        EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu) << "white stays white";
        EXPECT_EQ(pixels[1] & 0xFFFFFF, 0u) << "black stays black";
        // In linear sRGB this red is about 1.66, with green and blue below zero, so a plain cast
        // to 8 bits would give a wrong colour.
        EXPECT_EQ(qRed(pixels[2]), 255) << "BT.2020's red is beyond sRGB's: clipped, not wrapped";
        EXPECT_EQ(qAlpha(pixels[2]), 255);
    }
    // A profile that is not one, and the same picture without one, are not converted at all.
    TColourDescription junk;
    junk.source = TSource::Icc;
    junk.icc = Profile(400);
    EXPECT_FALSE(UsableProfile(junk));
    EXPECT_FALSE(TransformToSrgb(junk));
    EXPECT_FALSE(TransformToSrgb(TColourDescription{}));
}

TEST(ColourTransform, TheFastFormAgreesWithLcms2) {
    // Every 17th value of each channel, from each standard space to sRGB and to Display P3,
    // against lcms2's own transform of the same profiles.
    std::vector<QRgb> pixels;
    // Steps of 17 reach both 0 and 255, giving 16 values a channel and 4096 pixels. Alpha varies
    // as well, so that a change to it shows.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) pixels.push_back(qRgba(r, g, b, (r + b) & 0xFF));
    for (const char* from : {"adobe", "prophoto", "p3"}) {
        for (const char* to : {"srgb", "p3"}) {
            if (std::string(from) == to) continue;
            SCOPED_TRACE(std::string(from) + " to " + to);
            TColourDescription source;
            source.source = TSource::Icc;
            source.icc = test::MakeProfile(from);
            // The display profile is shared state that TransformToDisplay depends on, so it is set
            // first; the empty one at the test's end clears it for later tests.
            SetDisplayProfile(test::MakeProfile(to));
            const TColourTransformPtr t = TransformToDisplay(source);
            ASSERT_TRUE(t);
            // The comparison is meant for the fast form, so a transform that took another path
            // must fail here.
            EXPECT_TRUE(t->Fast());
            std::vector<QRgb> ours(pixels.size());
            t->Apply(pixels.data(), ours.data(), int(pixels.size()));

            const QByteArray a = source.icc, b = test::MakeProfile(to);
            cmsHPROFILE pa = cmsOpenProfileFromMem(a.constData(), cmsUInt32Number(a.size()));
            cmsHPROFILE pb = cmsOpenProfileFromMem(b.constData(), cmsUInt32Number(b.size()));
            // A QRgb is 0xAARRGGBB, which a little-endian machine stores as B, G, R, A, hence
            // TYPE_BGRA_8 on both sides.
            cmsHTRANSFORM reference = cmsCreateTransform(pa, TYPE_BGRA_8, pb, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                                         cmsFLAGS_COPY_ALPHA | cmsFLAGS_HIGHRESPRECALC);
            std::vector<QRgb> theirs(pixels.size());
            cmsDoTransform(reference, pixels.data(), theirs.data(), cmsUInt32Number(pixels.size()));
            cmsDeleteTransform(reference);
            cmsCloseProfile(pa);
            cmsCloseProfile(pb);
            int worst = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                // Keeps the largest difference over all channels and pixels, so that a
                // disagreement is reported once for each pair of profiles.
                worst = std::max({worst, std::abs(qRed(ours[i]) - qRed(theirs[i])),
                                  std::abs(qGreen(ours[i]) - qGreen(theirs[i])),
                                  std::abs(qBlue(ours[i]) - qBlue(theirs[i]))});
                EXPECT_EQ(qAlpha(ours[i]), qAlpha(pixels[i]));
            }
            EXPECT_LE(worst, 1);
        }
    }
    SetDisplayProfile({});
}

}  // namespace
}  // namespace tarvelo
