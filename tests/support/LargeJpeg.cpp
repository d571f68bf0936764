/*
 * Generates a picture row by row and streams it through libjpeg into a file. WriteLargeJpeg owns
 * the file, the compressor and the row buffer, while Compress does the work that can fail. A
 * libjpeg error jumps back into Compress, which returns false, so cleanup happens in one place.
 */
#include "LargeJpeg.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace tarvelo::test {

namespace {
// pub must stay the first member: ErrorExit casts libjpeg's pointer to it back to the whole
// struct.
struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};
// libjpeg expects this handler not to return, and its default one ends the process.
void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// The row buffer belongs to the caller because longjmp does not run destructors of objects it
// skips.
bool Compress(jpeg_compress_struct& cinfo, ErrorManager& err, std::FILE* file, int w, int h, int quality,
              bool progressive, std::vector<JSAMPLE>& row) {
    if (setjmp(err.jump)) return false;
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality and progression
    // then adjust them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    row.resize(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = LargeJpegColour(x, y);
            row[size_t(x) * 3] = c.r, row[size_t(x) * 3 + 1] = c.g, row[size_t(x) * 3 + 2] = c.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}
}  // namespace

// Channels stay within 30 to 229. Pixel (256, 0) lies in block i = 1, j = 0 and gives 97, 59, 41.
Rgb LargeJpegColour(int x, int y) {
    const int i = x / 256, j = y / 256;
    return Rgb{static_cast<uint8_t>(30 + (i * 67 + j * 13) % 200),
               static_cast<uint8_t>(30 + (i * 29 + j * 71) % 200),
               static_cast<uint8_t>(30 + (i * 11 + j * 37) % 200)};
}

bool WriteLargeJpeg(const std::string& path, int w, int h, int quality, bool progressive) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct cinfo{};
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    jpeg_create_compress(&cinfo);
    std::vector<JSAMPLE> row;
    const bool ok = Compress(cinfo, err, file, w, h, quality, progressive, row);
    jpeg_destroy_compress(&cinfo);
    // fclose comes first so the file is closed even after a failed compression, and a failed final
    // flush also counts.
    return std::fclose(file) == 0 && ok;
}

}  // namespace tarvelo::test
