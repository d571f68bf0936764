/*
 * Encodes a picture as PNG into a byte array. EncodePng converts the pixels to 8-bit RGB or RGBA,
 * hands libpng the text chunks and feeds it row by row, while Append collects the output. When
 * libpng fails, it jumps back to the setjmp, where its structures are freed and an empty array is
 * returned.
 */
#include "PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace tarvelo {

namespace {

void Append(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// Append has nothing to flush, but without a function here libpng falls back to one that treats
// the io pointer as a FILE.
void Flush(png_structp) {}

// libpng reports errors by a long jump back into EncodePng; warnings are of no use here.
void Warn(png_structp, png_const_charp) {}

}  // namespace

QByteArray EncodePng(const QImage& picture, const std::vector<std::pair<QByteArray, QByteArray>>& texts) {
    if (picture.isNull()) return {};
    const bool alpha = picture.hasAlphaChannel();
    const QImage rows = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].first.constData());
        chunks[i].text = const_cast<char*>(texts[i].second.constData());
        chunks[i].text_length = static_cast<size_t>(texts[i].second.size());
    }
    QByteArray out;
    out.reserve(rows.width() * rows.height() * (alpha ? 4 : 3) / 2 + 1024);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Warn);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    // Everything the jump can skip over is made above; nothing below owns memory but libpng.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width()), static_cast<png_uint_32>(rows.height()),
                 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // Sub stores each byte less the one a pixel to its left, so flat areas become zeros, which
    // run-length matching packs well.
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, 1);
    if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
    // Text set before this call is written ahead of the pixel rows.
    png_write_info(png, info);
    for (int y = 0; y < rows.height(); ++y) png_write_row(png, rows.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace tarvelo
