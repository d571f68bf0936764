// Writes each file's own EXIF block back into a copy, with and without a thumbnail, and checks
// the copies (see support/RoundTrip.h). Prints one line per problem and a last line
// "N files, R readable, P problems"; exit status 1 when there is a problem.
#include <cstdio>

#include "support/RoundTrip.h"
#include "support/TestFiles.h"

int main(int argc, char** argv) {
    tarvelo::test::TempDir dir;
    int readable = 0, problems = 0;
    for (int i = 1; i < argc; ++i) {
        for (bool thumbnail : {false, true}) {
            const auto report = tarvelo::test::CheckRoundTrip(argv[i], dir.File("copy.jpg"), thumbnail);
            if (!report.readable) break;
            readable += thumbnail;
            for (const std::string& p : report.problems) {
                std::printf("%s (%s thumbnail): %s\n", argv[i], thumbnail ? "with" : "without", p.c_str());
                ++problems;
            }
        }
    }
    std::printf("%d files, %d readable, %d problems\n", argc - 1, readable, problems);
    return problems ? 1 : 0;
}
