/*
 * Builds, caches and applies the lcms2 transforms that take a picture's pixels to the display's
 * colours or to sRGB. TransformToDisplay and TransformToSrgb both end in Make, which opens a
 * profile for either side, checks the source against the pixel layout and stores the outcome in
 * TState under a key. ApplyColour then runs a transform over a QImage row by row through Apply,
 * which uses the table form where one was built and lcms2 otherwise. A change of display profile
 * or of the managed switch empties the transform cache and raises the generation, so a holder of
 * older transforms can tell they are out of date. A null transform means the pixels stay as they
 * are.
 */
#include "ColourTransform.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace tarvelo {

namespace {

// lcms2's profile handle is a plain void pointer, so unique_ptr<void> with this deleter can own
// it, and the many early returns below need no closing of their own.
struct ProfileClose {
    void operator()(void* p) const {
        if (p) cmsCloseProfile(p);
    }
};
using Profile = std::unique_ptr<void, ProfileClose>;

struct CurveFree {
    void operator()(cmsToneCurve* c) const {
        if (c) cmsFreeToneCurve(c);
    }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;

// A profile's header signatures as numbers: lcms2 types them as enumerations, but a file may hold
// any value there, which is no value of the enumeration.
uint32_t SpaceOf(void* profile) {
    const cmsColorSpaceSignature value = cmsGetColorSpace(profile);
    uint32_t number;
    std::memcpy(&number, &value, sizeof number);
    return number;
}
uint32_t ClassOf(void* profile) {
    const cmsProfileClassSignature value = cmsGetDeviceClass(profile);
    uint32_t number;
    std::memcpy(&number, &value, sizeof number);
    return number;
}

// lcms2 reports a profile it refuses through this; the caller then takes sRGB.
void Quiet(cmsContext, cmsUInt32Number, const char*) {}

// PQ (SMPTE ST 2084) and HLG (ARIB STD-B67) are high dynamic range: shown with their reference
// white (203 cd/m², 75 % of HLG's signal) as the display's white, brighter parts clipped.
Curve HdrCurve(TTransfer transfer) {
    // The table maps signal to light with the reference white at 1. For HLG, hlg(0.75) is about
    // 0.265, so a signal of 0.5 (0.0833 before scaling) becomes about 0.314.
    constexpr int kPoints = 4096;
    std::vector<float> table(kPoints);
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096,
                     c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    const auto hlg = [&](double e) { return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12; };
    const double hlgWhite = hlg(0.75);
    for (int i = 0; i < kPoints; ++i) {
        const double e = double(i) / (kPoints - 1);
        double linear;
        if (transfer == TTransfer::Pq) {
            const double p = std::pow(e, 1 / m2);
            // At low signals p falls below c1; without the max, pow would get a negative base and
            // give NaN. The factor 10000 / 203 turns PQ's absolute scale into multiples of the
            // reference white, so full signal is about 49.3 before the clip.
            linear = std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1) * 10000 / 203;
        } else {
            linear = hlg(e) / hlgWhite;
        }
        table[i] = static_cast<float>(std::min(linear, 1.0));
    }
    return Curve(cmsBuildTabulatedToneCurveFloat(nullptr, kPoints, table.data()));
}

Curve TransferCurve(TTransfer transfer, double gamma) {
    switch (transfer) {
        case TTransfer::Srgb: {
            const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
            return Curve(cmsBuildParametricToneCurve(nullptr, 4, p));
        }
        case TTransfer::Bt709: {
            const cmsFloat64Number p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
            return Curve(cmsBuildParametricToneCurve(nullptr, 4, p));
        }
        case TTransfer::Linear:
            return Curve(cmsBuildGamma(nullptr, 1.0));
        case TTransfer::Gamma:
            // The exponent may come straight from a file, so it is held to a range a curve can be
            // built from: 0 becomes 0.1 and 50 becomes 10.
            return Curve(cmsBuildGamma(nullptr, std::clamp(gamma, 0.1, 10.0)));
        case TTransfer::Pq:
        case TTransfer::Hlg:
            return HdrCurve(transfer);
    }
    return {};
}

// A profile for the description; null when lcms2 cannot make or read one.
Profile Open(const TColourDescription& d) {
    switch (d.source) {
        case TColourDescription::TSource::None:
        case TColourDescription::TSource::Srgb:
            return Profile(cmsCreate_sRGBProfile());
        case TColourDescription::TSource::Icc: {
            Profile p(cmsOpenProfileFromMem(d.icc.constData(), static_cast<cmsUInt32Number>(d.icc.size())));
            if (!p) return {};
            // Link, abstract and named-colour profiles do not describe the colours of a device's
            // pixels, so none of them can serve as the source or target side here. Returning null
            // sends the caller to its sRGB fallback.
            const uint32_t kind = ClassOf(p.get());
            if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass)
                return {};
            return p;
        }
        case TColourDescription::TSource::Primaries: {
            // Only the chromaticities are known, so the luminance is set to 1.0; lcms2 works out
            // the relative weights of the primaries from the white point.
            const cmsCIExyY white{d.white[0], d.white[1], 1.0};
            const cmsCIExyYTRIPLE primaries{
                {d.red[0], d.red[1], 1.0}, {d.green[0], d.green[1], 1.0}, {d.blue[0], d.blue[1], 1.0}};
            const Curve curve = TransferCurve(d.transfer, d.gamma);
            if (!curve) return {};
            // One curve serves the three channels. The profile keeps its own copies, so the curve
            // can be freed when this returns.
            cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
            return Profile(cmsCreateRGBProfile(&white, &primaries, curves));
        }
    }
    return {};
}

cmsUInt32Number FormatOf(TPixelLayout layout) {
    switch (layout) {
        case TPixelLayout::Rgb:
            // QRgb is the number 0xAARRGGBB, so its byte order in memory depends on the processor:
            // 0xFF102030 lies as 30 20 10 FF on a little-endian one, which lcms2 calls BGRA.
            return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TYPE_BGRA_8 : TYPE_ARGB_8;
        case TPixelLayout::Cmyk:
            // The reversed format matches the inverted inks of this layout: 255 is no ink and 0 is
            // full ink.
            return TYPE_CMYK_8_REV;
        case TPixelLayout::Gray:
            return TYPE_GRAY_8;
    }
    return TYPE_BGRA_8;
}

// Compares the profile's colour space with the one the pixels are in. Spaces outside these three,
// such as Lab, fit no layout.
bool Fits(void* profile, TPixelLayout layout) {
    const uint32_t space = SpaceOf(profile);
    switch (layout) {
        case TPixelLayout::Rgb:
            return space == cmsSigRgbData;
        case TPixelLayout::Cmyk:
            return space == cmsSigCmykData;
        case TPixelLayout::Gray:
            return space == cmsSigGrayData;
    }
    return false;
}

// Whether an RGB profile is sRGB in all but name: the same colorants and tone curves (cameras
// and phones embed their own copies of sRGB, which need no conversion to an sRGB display).
bool SameAsSrgb(void* profile) {
    // The colour space is tested as well because cmsIsMatrixShaper also accepts gray profiles,
    // which have no red, green and blue colorants to compare.
    if (SpaceOf(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile)) return false;
    const Profile srgb(cmsCreate_sRGBProfile());
    for (const cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        // What cmsReadTag returns belongs to the profile: it must not be freed here and is valid
        // only while that profile is open.
        const auto* a = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
        const auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb.get(), tag));
        if (!a || !b || std::abs(a->X - b->X) > 0.002 || std::abs(a->Y - b->Y) > 0.002 ||
            std::abs(a->Z - b->Z) > 0.002)
            return false;
    }
    // sRGB has the same curve in its three channels, so the red one is the reference for them all.
    const auto* reference = static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), cmsSigRedTRCTag));
    for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
        if (!curve) return false;
        // 65 evenly spaced points are compared. The tolerance of 0.004 is about one 8-bit step
        // (1/255 = 0.0039), which lets through the rounding found in embedded copies.
        for (int i = 0; i <= 64; ++i) {
            const float x = i / 64.0f;
            if (std::abs(cmsEvalToneCurveFloat(curve, x) - cmsEvalToneCurveFloat(reference, x)) > 0.004f)
                return false;
        }
    }
    return true;
}

// The fast form of a transform between two matrix-and-curves RGB profiles; null for others. The
// colorants are the profiles' own (adapted to D50 as ICC keeps them), as lcms2 uses them for
// either intent when both profiles are of this kind.
std::unique_ptr<TColourTransform::TMatrixShaper> MatrixShaper(void* source, void* target) {
    if (SpaceOf(source) != cmsSigRgbData || SpaceOf(target) != cmsSigRgbData || !cmsIsMatrixShaper(source) ||
        !cmsIsMatrixShaper(target))
        return nullptr;
    const auto colorants = [](void* profile, cmsMAT3& m) {
        const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
        for (int c = 0; c < 3; ++c) {
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
            if (!xyz) return false;
            // Colorants go in as columns, so the matrix times a linear (r, g, b) gives XYZ.
            m.v[0].n[c] = xyz->X;
            m.v[1].n[c] = xyz->Y;
            m.v[2].n[c] = xyz->Z;
        }
        return true;
    };
    cmsMAT3 from, to, toInverse, both;
    // The inverse does not exist when the target's colorants are linearly dependent; null then
    // leaves the work to lcms2.
    if (!colorants(source, from) || !colorants(target, to) || !_cmsMAT3inverse(&to, &toInverse))
        return nullptr;
    // The product is toInverse · from, applied right to left: source light to XYZ, then XYZ to
    // target light. Swapping the operands would give a different, wrong matrix.
    _cmsMAT3per(&both, &toInverse, &from);
    auto fast = std::make_unique<TColourTransform::TMatrixShaper>();
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    // The index c plays two parts: the source channel for decode, and the target channel for
    // encode and for the matrix row, whose entries r run over the source channels.
    for (int c = 0; c < 3; ++c) {
        const auto* in = static_cast<const cmsToneCurve*>(cmsReadTag(source, curves[c]));
        const auto* out = static_cast<const cmsToneCurve*>(cmsReadTag(target, curves[c]));
        if (!in || !out) return nullptr;
        const Curve reverse(cmsReverseToneCurve(out));
        if (!reverse) return nullptr;
        for (int v = 0; v < 256; ++v) fast->decode[c][v] = cmsEvalToneCurveFloat(in, v / 255.0f);
        for (int r = 0; r < 3; ++r) fast->matrix[c][r] = static_cast<float>(both.v[c].n[r]);
        constexpr int steps = TColourTransform::kEncodeSteps;
        for (int i = 0; i < steps; ++i) {
            // Entry i stands for the light (i / 16383)², the inverse of the square root Apply
            // takes to find its index. Entry 8192 thus holds the code for light of about 0.25. The
            // two formulas must change together.
            const float root = float(i) / (steps - 1);
            const float e = cmsEvalToneCurveFloat(reverse.get(), root * root);
            fast->encode[c][i] = static_cast<uint8_t>(std::clamp(e * 255.0f + 0.5f, 0.0f, 255.0f));
        }
    }
    return fast;
}

// The display's side, the transforms made, and what is known of profiles, behind one lock.
struct TState {
    std::mutex mutex;
    QByteArray display;  // the display's ICC profile; empty for sRGB
    bool displayIsSrgb = true;
    bool managed = true;
    // Atomic so that DisplayGeneration can read it without waiting for the mutex, which Make holds
    // while it builds a transform.
    std::atomic<int> generation{0};
    // Null is a stored answer too: it records that nothing is to be done or that no transform
    // could be made.
    std::map<QByteArray, TColourTransformPtr> transforms;
    std::map<QByteArray, bool> srgbLike;  // by description key
};

TState& State() {
    // The handler is installed once, before the state is first handed out. The state is never
    // deleted, so code still running during static destruction finds it intact.
    static TState* state = [] {
        cmsSetLogErrorHandler(Quiet);
        return new TState;
    }();
    return *state;
}

// Caches are bounded: a folder of pictures with as many different profiles lets go of old ones.
constexpr size_t kMaxCached = 64;

// The caller must hold the mutex, since this reads and fills srgbLike. A profile that cannot be
// opened is remembered as not sRGB; Make deals with that case itself.
bool IsSrgb(TState& s, const TColourDescription& d) {
    if (d.source == TColourDescription::TSource::None || d.source == TColourDescription::TSource::Srgb)
        return true;
    const QByteArray key = d.Key();
    const auto known = s.srgbLike.find(key);
    if (known != s.srgbLike.end()) return known->second;
    const Profile p = Open(d);
    const bool same = p && SameAsSrgb(p.get());
    // A full cache is emptied whole rather than trimmed; the cost is a new comparison for profiles
    // met again.
    if (s.srgbLike.size() >= kMaxCached) s.srgbLike.clear();
    s.srgbLike.emplace(key, same);
    return same;
}

TColourDescription DisplayDescription(const TState& s) {
    TColourDescription d;
    if (!s.displayIsSrgb) {
        d.source = TColourDescription::TSource::Icc;
        d.icc = s.display;
    }
    return d;
}

// The lock is held from the lookup to the insertion, so two threads asking for the same pair never
// build it twice; the second waits and finds the first one's result.
TColourTransformPtr Make(const TColourDescription& from, TPixelLayout layout, const TColourDescription& to) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    // With management off this covers both targets, so TransformToSrgb gives null as well.
    if (!s.managed) return nullptr;
    const bool toSrgb = IsSrgb(s, to);
    // An sRGB target leaves out its own key, so an sRGB-like display shares its entries with
    // TransformToSrgb. Rgb pixels bound for sRGB get "0|srgb||" followed by the source's key.
    const QByteArray key = QByteArray::number(static_cast<int>(layout)) + (toSrgb ? "|srgb|" : "|display|") +
                           (toSrgb ? QByteArray() : to.Key()) + "|" + from.Key();
    const auto found = s.transforms.find(key);
    if (found != s.transforms.end()) return found->second;
    TColourTransformPtr made;
    Profile source = Open(from);
    TPixelLayout input = layout;
    // Counts only for Rgb pixels: CMYK and gray ones need a transform to become RGB even when the
    // target is sRGB.
    bool sourceSrgb = layout == TPixelLayout::Rgb && IsSrgb(s, from);
    if (!source || !Fits(source.get(), layout)) {
        // Unusable, or not for these pixels: the pixels are taken as sRGB (CMYK and gray ones
        // converted to RGB by the caller).
        source = Profile(cmsCreate_sRGBProfile());
        // The transform's Input() then differs from the layout asked for, which is why callers
        // must check it before handing over pixels.
        input = TPixelLayout::Rgb;
        sourceSrgb = true;
    }
    if (!(sourceSrgb && toSrgb)) {
        const Profile target = toSrgb ? Profile(cmsCreate_sRGBProfile()) : Open(to);
        if (target && SpaceOf(target.get()) == cmsSigRgbData) {
            // Turns off lcms2's cache of the last pixel, as the finished transform is shared
            // between threads.
            cmsUInt32Number flags = cmsFLAGS_NOCACHE;
            // Without this flag lcms2 leaves the output's alpha byte unwritten. CMYK and gray
            // input has no alpha; Apply fills it in for them.
            if (input == TPixelLayout::Rgb) flags |= cmsFLAGS_COPY_ALPHA;
            void* transform = cmsCreateTransform(source.get(), FormatOf(input), target.get(),
                                                 FormatOf(TPixelLayout::Rgb), INTENT_PERCEPTUAL, flags);
            if (transform) {
                auto t = std::make_shared<TColourTransform>(transform, input);
                // Null from MatrixShaper is fine here: Apply then goes through the lcms2
                // transform, which is kept in either case.
                if (input == TPixelLayout::Rgb) t->SetMatrixShaper(MatrixShaper(source.get(), target.get()));
                made = std::move(t);
            }
        }
    }
    // Clearing drops only the cache's references; transforms still in use live on through their
    // shared pointers. A null result is stored as well, so an unusable profile is not tried again
    // for each picture.
    if (s.transforms.size() >= kMaxCached) s.transforms.clear();
    s.transforms.emplace(key, made);
    return made;
}

}  // namespace

TColourTransform::~TColourTransform() {
    cmsDeleteTransform(FTransform);
}

void TColourTransform::Apply(const void* in, QRgb* out, int pixels) const {
    if (pixels <= 0) return;
    if (FFast) {
        const TMatrixShaper& f = *FFast;
        const auto* from = static_cast<const QRgb*>(in);
        const auto encode = [](const uint8_t* table, float v) {
            // The clamp keeps colours outside the target's gamut within the table: -0.1 reads
            // entry 0 and 1.2 reads entry 16383. Light of 0.25 has the root 0.5 and reads entry
            // 8192.
            return uint32_t{
                table[static_cast<int>(std::sqrt(std::clamp(v, 0.0f, 1.0f)) * (kEncodeSteps - 1) + 0.5f)]};
        };
        for (int i = 0; i < pixels; ++i) {
            // The pixel is copied before out[i] is written, which is what allows `in` and `out` to
            // be the same row.
            const QRgb p = from[i];
            const float r = f.decode[0][(p >> 16) & 0xFF], g = f.decode[1][(p >> 8) & 0xFF],
                        b = f.decode[2][p & 0xFF];
            const uint32_t R =
                encode(f.encode[0], f.matrix[0][0] * r + f.matrix[0][1] * g + f.matrix[0][2] * b);
            const uint32_t G =
                encode(f.encode[1], f.matrix[1][0] * r + f.matrix[1][1] * g + f.matrix[1][2] * b);
            const uint32_t B =
                encode(f.encode[2], f.matrix[2][0] * r + f.matrix[2][1] * g + f.matrix[2][2] * b);
            out[i] = (p & 0xFF000000u) | (R << 16) | (G << 8) | B;
        }
        return;
    }
    cmsDoTransform(FTransform, in, out, static_cast<cmsUInt32Number>(pixels));
    // lcms2 has not written the alpha byte for these layouts, so it is set to opaque here.
    if (FInput != TPixelLayout::Rgb)
        for (int i = 0; i < pixels; ++i) out[i] |= 0xFF000000u;
}

void SetDisplayProfile(const QByteArray& icc) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    // Setting the same profile again, even one that was refused, keeps the transforms and the
    // generation.
    if (icc == s.display) return;
    s.display = icc;
    TColourDescription d;
    if (!icc.isEmpty()) {
        d.source = TColourDescription::TSource::Icc;
        d.icc = icc;
    }
    // A display profile lcms2 cannot use, or one of no RGB display, is taken as sRGB.
    const Profile p = icc.isEmpty() ? Profile() : Open(d);
    // The order matters: the null test must come before SpaceOf and SameAsSrgb, which need an open
    // profile.
    s.displayIsSrgb = !p || SpaceOf(p.get()) != cmsSigRgbData || SameAsSrgb(p.get());
    // srgbLike stays, because its answers depend on the descriptions alone and not on the display.
    s.transforms.clear();
    ++s.generation;
}

void SetColourManaged(bool managed) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    if (managed == s.managed) return;
    s.managed = managed;
    s.transforms.clear();
    ++s.generation;
}

int DisplayGeneration() {
    return State().generation.load();
}

TColourTransformPtr TransformToDisplay(const TColourDescription& picture, TPixelLayout layout) {
    TColourDescription display;
    {
        TState& s = State();
        std::lock_guard lock(s.mutex);
        // The display is copied out and the lock released first, because Make takes the same
        // non-recursive mutex. If the display changes in between, the transform is built for the
        // old one and stored under that one's key, so later lookups for the new display do not
        // meet it.
        display = DisplayDescription(s);
    }
    return Make(picture, layout, display);
}

TColourTransformPtr TransformToSrgb(const TColourDescription& picture, TPixelLayout layout) {
    // A default description has source None, which IsSrgb counts as sRGB.
    return Make(picture, layout, TColourDescription{});
}

void ApplyColour(QImage& image, const TColourTransform* transform) {
    if (!transform || image.isNull()) return;
    // The transform's input decides, not the image's format: a gray picture given an Rgb transform
    // is converted to RGB32 below.
    switch (transform->Input()) {
        case TPixelLayout::Gray: {
            const QImage gray = image.format() == QImage::Format_Grayscale8
                                    ? image
                                    : image.convertToFormat(QImage::Format_Grayscale8);
            // Gray rows have 1 byte a pixel and the result 4, so this case cannot work in place.
            // If the allocation fails, the picture is left unchanged.
            QImage out(gray.size(), QImage::Format_RGB32);
            if (out.isNull()) return;
            out.setDevicePixelRatio(image.devicePixelRatio());
            for (int y = 0; y < gray.height(); ++y)
                transform->Apply(gray.constScanLine(y), reinterpret_cast<QRgb*>(out.scanLine(y)),
                                 gray.width());
            image = std::move(out);
            return;
        }
        case TPixelLayout::Rgb:
            // Other formats, premultiplied alpha among them, are converted first: the curves are
            // not linear, so colours already multiplied by alpha would decode to the wrong light.
            if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
                image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                      : QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                // scanLine detaches shared pixel data, so other QImage copies of the picture keep
                // their old colours.
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                transform->Apply(row, row, image.width());
            }
            return;
        case TPixelLayout::Cmyk:
            return;  // QImage holds no CMYK here: the JPEG decoder converts those rows itself
    }
}

TPixelLayout LayoutOf(const QImage& image) {
    // 16-bit gray counts as Gray too; ApplyColour brings it down to 8 bits before a Gray
    // transform.
    return image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16
               ? TPixelLayout::Gray
               : TPixelLayout::Rgb;
}

bool UsableProfile(const TColourDescription& picture) {
    if (picture.source != TColourDescription::TSource::Icc) return true;
    State();  // quiet lcms2's messages
    const Profile p = Open(picture);
    if (!p) return false;
    // A profile has one colour space, so at most one layout fits and its result decides. With no
    // fit the answer is false.
    for (const TPixelLayout layout : {TPixelLayout::Rgb, TPixelLayout::Cmyk, TPixelLayout::Gray}) {
        if (!Fits(p.get(), layout)) continue;
        const Profile srgb(cmsCreate_sRGBProfile());
        void* t = cmsCreateTransform(p.get(), FormatOf(layout), srgb.get(), FormatOf(TPixelLayout::Rgb),
                                     INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
        if (!t) return false;
        // A few pixels through it, as a picture would go.
        std::array<uint8_t, 16> in{0, 64, 128, 255, 255, 128, 64, 0, 10, 20, 30, 40, 200, 100, 50, 25};
        // The 16 input bytes make four pixels at 4 bytes each; a gray profile reads just the first
        // four bytes.
        std::array<QRgb, 4> out{};
        cmsDoTransform(t, in.data(), out.data(), 4);
        cmsDeleteTransform(t);
        return true;
    }
    return false;
}

}  // namespace tarvelo
