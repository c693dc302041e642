/*
 * Command-line front end of the library generator: takes one folder and exits with 0 when written,
 * 1 for wrong usage, 2 when writing fails.
 */
#include "tools/samplegen/SampleGenerator.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplegen FOLDER\n"
                             "writes the synthetic sample library into FOLDER/so_samp\n");
        return 1;
    }
    if (!samplegen::writeLibrary(argv[1])) {
        std::fprintf(stderr, "samplegen: cannot write the library into %s\n", argv[1]);
        return 2;
    }
    return 0;
}
