/*
 * Builds ICC profiles in memory with lcms2 and hands them out as bytes, picked by a short name.
 * MakeProfile chooses white point, primaries and curve, Rgb turns them into a described profile,
 * and Save serialises it. The lcms2 handles are passed along and released on the way, so callers
 * only ever hold a QByteArray. WriteProfile puts the same bytes in a file.
 */
#include "ColourFixtures.h"

#include <lcms2.h>

#include <QFile>
#include <cmath>
#include <string>
#include <vector>

namespace tarvelo::test {

namespace {

// Takes over the profile and closes it on success and failure alike; a null profile gives an empty
// array.
QByteArray Save(cmsHPROFILE profile) {
    QByteArray bytes;
    cmsUInt32Number size = 0;
    // The first call has no buffer and only reports the size; the second fills the array once it
    // is that long.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    if (profile) cmsCloseProfile(profile);
    return bytes;
}

// Takes over the curve, which serves all three channels and is freed once, even when no profile
// could be made.
QByteArray Rgb(cmsCIExyY white, cmsCIExyYTRIPLE primaries, cmsToneCurve* curve, const char* description) {
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    if (p) {
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(text, "en", "US", description);
        cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    cmsFreeToneCurve(curve);
    return Save(p);
}

cmsToneCurve* SrgbCurve() {
    // Parametric type 4 is ((X + 0.055) / 1.055)^2.4 from 0.04045 upwards and X / 12.92 below it.
    const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, p);
}

}  // namespace

QByteArray MakeProfile(const QString& name) {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyY d50{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE adobe{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    if (name == "srgb") return Save(cmsCreate_sRGBProfile());
    if (name == "adobe") return Rgb(d65, adobe, cmsBuildGamma(nullptr, 563.0 / 256), "Adobe RGB (1998) test");
    if (name == "prophoto")
        return Rgb(d50, {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}},
                   cmsBuildGamma(nullptr, 1.8), "ProPhoto RGB test");
    if (name == "p3")
        return Rgb(d65, {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}}, SrgbCurve(),
                   "Display P3 test");
    if (name == "big") {
        // Adobe RGB with a long text: a profile larger than one JPEG segment holds.
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256);
        cmsToneCurve* curves[3] = {curve, curve, curve};
        cmsHPROFILE p = cmsCreateRGBProfile(&d65, &adobe, curves);
        cmsFreeToneCurve(curve);
        if (p) {
            const std::string words(80000, 'x');
            cmsMLU* text = cmsMLUalloc(nullptr, 1);
            cmsMLUsetASCII(text, "en", "US", words.c_str());
            cmsWriteTag(p, cmsSigCopyrightTag, text);
            cmsMLUfree(text);
        }
        return Save(p);
    }
    return {};
}

bool WriteProfile(const QString& name, const QString& path) {
    const QByteArray bytes = MakeProfile(name);
    QFile out(path);
    // The empty check comes first, so an unknown name neither creates nor truncates a file.
    return !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

const std::vector<QColor>& BlockColours() {
    static const std::vector<QColor> colours{QColor(200, 60, 60), QColor(60, 160, 90), QColor(40, 70, 200),
                                             QColor(230, 220, 120), QColor(128, 128, 128)};
    return colours;
}

}  // namespace tarvelo::test
