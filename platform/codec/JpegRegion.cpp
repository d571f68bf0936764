#include "JpegRegion.h"

#include <jpeglib.h>

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "FileNames.h"

namespace tarvelo {

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back here.
struct TErrorManager {
    // Must stay the first member: ErrorExit casts the jpeg_error_mgr pointer kept by libjpeg to
    // the whole struct.
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<TErrorManager*>(cinfo->err)->jump, 1);
}
void Silent(j_common_ptr) {}

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileClose> Open(const QString& fileName) {
    return std::unique_ptr<std::FILE, FileClose>(std::fopen(NativeFileName(fileName).c_str(), "rb"));
}

// The coefficients a progressive decode keeps: 64 of 2 bytes per block of each component.
qint64 CoefficientBytes(const jpeg_decompress_struct& cinfo) {
    qint64 bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        // Rounded up to whole blocks: at 4:2:0 and a width of 1001, luma takes (2002 + 15) / 16 =
        // 126 blocks and each chroma component (1001 + 15) / 16 = 63.
        const qint64 blocksWide =
            (qint64{cinfo.image_width} * comp.h_samp_factor + 8 * cinfo.max_h_samp_factor - 1) /
            (8 * cinfo.max_h_samp_factor);
        const qint64 blocksHigh =
            (qint64{cinfo.image_height} * comp.v_samp_factor + 8 * cinfo.max_v_samp_factor - 1) /
            (8 * cinfo.max_v_samp_factor);
        // The added sampling factors cover the padding to whole MCUs, so the sum errs on the high
        // side.
        bytes += (blocksWide + comp.h_samp_factor) * (blocksHigh + comp.v_samp_factor) * 128;
    }
    return bytes;
}

// Adobe's CMYK and YCCK JPEGs store the inks inverted.
void CmykToRgb(const uchar* cmyk, QRgb* rgb, int width) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        // As 255 means no ink, multiplying by k darkens: 128 with k at 128 gives 128 * 128 / 255 =
        // 64.
        const int k = cmyk[3];
        rgb[x] = qRgb(cmyk[0] * k / 255, cmyk[1] * k / 255, cmyk[2] * k / 255);
    }
}

// The decode proper; kept apart from the objects with destructors, which a jump must not skip.
bool Decode(jpeg_decompress_struct& cinfo, TErrorManager& err, std::FILE* file, QRect region, int denominator,
            qint64 maxBytes, QImage& out, std::vector<uchar>& row, TJpegHeader* header,
            const TColourTransform* colour) {
    if (setjmp(err.jump)) return false;
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (header) {
        header->size = QSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
        // Also true of a sequential file that spreads its components over several scans, which
        // needs the same coefficient store.
        header->progressive = jpeg_has_multiple_scans(&cinfo);
        header->workingBytes = header->progressive ? CoefficientBytes(cinfo) : 0;
        header->layout = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK
                             ? TPixelLayout::Cmyk
                         : cinfo.jpeg_color_space == JCS_GRAYSCALE ? TPixelLayout::Gray
                                                                   : TPixelLayout::Rgb;
        return true;
    }
    const QRect whole(0, 0, static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    region = region.intersected(whole);
    if (region.isEmpty()) return false;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Gray rows stay gray when the transform takes gray values (a gray profile).
    const bool gray =
        cinfo.jpeg_color_space == JCS_GRAYSCALE && colour && colour->Input() == TPixelLayout::Gray;
    // libjpeg turns YCCK into CMYK but not into RGB, hence CmykToRgb later. The BGRX and XRGB
    // orders are a QRgb's bytes in memory, so a row can be copied as it is.
    cinfo.out_color_space = cmyk   ? JCS_CMYK
                            : gray ? JCS_GRAYSCALE
                                   : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denominator);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&cinfo);
    // The region in output pixels, rounded out.
    const auto down = [&](qint64 v) { return static_cast<JDIMENSION>(v / denominator); };
    const auto up = [&](qint64 v) { return static_cast<JDIMENSION>((v + denominator - 1) / denominator); };
    // At denominator 4, x 10 and width 21 give left 10 / 4 = 2 and right (31 + 3) / 4 = 8: six
    // columns.
    const JDIMENSION left = down(region.x());
    const JDIMENSION right = std::min(up(qint64{region.x()} + region.width()), cinfo.output_width);
    const JDIMENSION top = down(region.y());
    const JDIMENSION bottom = std::min(up(qint64{region.y()} + region.height()), cinfo.output_height);
    if (right <= left || bottom <= top) return false;
    const qint64 pixels = qint64{right - left} * (bottom - top);
    const qint64 working = (jpeg_has_multiple_scans(&cinfo) ? CoefficientBytes(cinfo) : 0) +
                           qint64{cinfo.output_width} * 4 * 16;  // rows in flight
    if (pixels * 4 + working > maxBytes) return false;
    out = QImage(static_cast<int>(right - left), static_cast<int>(bottom - top), QImage::Format_RGB32);
    if (out.isNull()) return false;
    jpeg_start_decompress(&cinfo);
    JDIMENSION x = left;
    JDIMENSION width = right - left;
    // Has to come after the start and before any row is read or skipped. Asked for x 21 with an
    // edge at 16, it sets x to 16 and widens width by 5, so row is sized afterwards.
    jpeg_crop_scanline(&cinfo, &x, &width);  // x moves left to a block's edge
    if (top > 0) jpeg_skip_scanlines(&cinfo, top);
    const size_t bytesPerPixel = gray ? 1 : 4;
    row.resize(size_t{width} * bytesPerPixel);
    for (int y = 0; y < out.height(); ++y) {
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return false;
        const uchar* from = row.data() + size_t{left - x} * bytesPerPixel;
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (gray || (cmyk && colour && colour->Input() == TPixelLayout::Cmyk)) {
            colour->Apply(from, to, out.width());  // the file's own values through the profile
            continue;
        }
        if (cmyk)
            CmykToRgb(from, to, out.width());
        else
            std::memcpy(to, from, size_t(out.width()) * 4);
        if (colour && colour->Input() == TPixelLayout::Rgb) colour->Apply(to, to, out.width());
    }
    // Rows below the region are left unread, which jpeg_finish_decompress would report as an
    // error; aborting drops them.
    jpeg_abort_decompress(&cinfo);
    return true;
}

bool Run(const QString& fileName, QRect region, int denominator, qint64 maxBytes, QImage& out,
         TJpegHeader* header, const TColourTransform* colour = nullptr) {
    const auto file = Open(fileName);
    if (!file) return false;
    jpeg_decompress_struct cinfo{};
    TErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    // Set after jpeg_std_error, which fills in handlers of its own, among them one that exits the
    // process.
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = Silent;
    jpeg_create_decompress(&cinfo);
    std::vector<uchar> row;  // one decoded row, outside the function a jump leaves
    const bool ok = Decode(cinfo, err, file.get(), region, denominator, maxBytes, out, row, header, colour);
    jpeg_destroy_decompress(&cinfo);
    // An error midway leaves rows already written in out, so it is cleared.
    if (!ok) out = QImage();
    return ok;
}

}  // namespace

bool ReadJpegHeader(const QString& fileName, TJpegHeader& header) {
    QImage unused;
    return Run(fileName, QRect(), 1, 0, unused, &header);
}

QImage DecodeJpegRegion(const QString& fileName, QRect region, int denominator, qint64 maxBytes,
                        const TColourTransform* colour) {
    QImage out;
    Run(fileName, region, denominator, maxBytes, out, nullptr, colour);
    return out;
}

}  // namespace tarvelo
