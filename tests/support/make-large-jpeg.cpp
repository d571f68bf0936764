// make-large-jpeg WIDTH HEIGHT OUT [--progressive]: a large JPEG for the end-to-end checks and the
// benchmarks, made row by row (see LargeJpeg.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LargeJpeg.h"

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--progressive") != 0)) {
        std::fputs("usage: make-large-jpeg WIDTH HEIGHT OUT [--progressive]\n", stderr);
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    if (w <= 0 || h <= 0 || w > 65500 || h > 65500) {
        std::fputs("make-large-jpeg: sizes from 1 to 65500\n", stderr);
        return 2;
    }
    return tarvelo::test::WriteLargeJpeg(argv[3], w, h, 85, argc == 5) ? 0 : 1;
}
