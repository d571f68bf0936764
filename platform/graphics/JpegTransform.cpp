#include "JpegTransform.h"

#include <turbojpeg.h>

#include <array>
#include <memory>

namespace tarvelo {

namespace {

// Each transform as the 2 x 2 matrix it applies to a pixel's place (x to the right, y down).
using TMatrix = std::array<int, 4>;  // a, b, c, d: (x, y) -> (a x + b y, c x + d y)

constexpr std::array<TMatrix, 8> kMatrices{{
    {1, 0, 0, 1},    // None
    {-1, 0, 0, 1},   // FlipHorizontal
    {-1, 0, 0, -1},  // Rotate180
    {1, 0, 0, -1},   // FlipVertical
    {0, 1, 1, 0},    // Transpose
    {0, -1, 1, 0},   // Rotate90: right goes down
    {0, -1, -1, 0},  // Transverse
    {0, 1, -1, 0},   // Rotate270: right goes up
}};

TMatrix MatrixOf(TJpegTransform t) {
    return kMatrices[static_cast<size_t>(t) - 1];
}

int OperationOf(TJpegTransform t) {
    switch (t) {
        case TJpegTransform::None:
            return TJXOP_NONE;
        case TJpegTransform::FlipHorizontal:
            return TJXOP_HFLIP;
        case TJpegTransform::Rotate180:
            return TJXOP_ROT180;
        case TJpegTransform::FlipVertical:
            return TJXOP_VFLIP;
        case TJpegTransform::Transpose:
            return TJXOP_TRANSPOSE;
        case TJpegTransform::Rotate90:
            return TJXOP_ROT90;
        case TJpegTransform::Transverse:
            return TJXOP_TRANSVERSE;
        case TJpegTransform::Rotate270:
            return TJXOP_ROT270;
    }
    return TJXOP_NONE;
}

struct Destroy {
    void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

bool SwapsAxes(TJpegTransform t) {
    return MatrixOf(t)[0] == 0;
}

TJpegTransform Compose(TJpegTransform first, TJpegTransform then) {
    const TMatrix a = MatrixOf(first), b = MatrixOf(then);
    const TMatrix product{b[0] * a[0] + b[1] * a[2], b[0] * a[1] + b[1] * a[3], b[2] * a[0] + b[3] * a[2],
                          b[2] * a[1] + b[3] * a[3]};
    for (size_t i = 0; i < kMatrices.size(); ++i)
        if (kMatrices[i] == product) return static_cast<TJpegTransform>(i + 1);
    return TJpegTransform::None;  // unreachable: the eight form a group
}

TTransformResult TransformJpeg(const std::vector<uint8_t>& jpeg, TJpegTransform t,
                               std::vector<uint8_t>& out) {
    out.clear();
    const std::unique_ptr<void, Destroy> handle(tjInitTransform());
    if (!handle || jpeg.empty()) return TTransformResult::Failed;
    tjtransform transform{};
    transform.op = OperationOf(t);
    // No trimming: a transform that cannot be done whole is not done.
    transform.options = TJXOPT_PERFECT;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int rc = tjTransform(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1, &buffer,
                               &size, &transform, 0);
    if (rc != 0) {
        tjFree(buffer);
        // Imperfect when the same transform goes through without the demand (it would leave the
        // partial blocks of an edge where they are); anything else is a file that cannot be
        // transformed.
        unsigned char* trial = nullptr;
        unsigned long trialSize = 0;
        transform.options = 0;
        const bool possible = tjTransform(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                          1, &trial, &trialSize, &transform, 0) == 0;
        tjFree(trial);
        return possible ? TTransformResult::Imperfect : TTransformResult::Failed;
    }
    out.assign(buffer, buffer + size);
    tjFree(buffer);
    return TTransformResult::Done;
}

}  // namespace tarvelo
