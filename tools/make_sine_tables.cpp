// Writes the C++ source of the bobs' sine and cosine tables, so that the
// programs carry them as constants and compute no sine at run time.
//
// Entry i (degrees, 0..359) is 16384 * sin(i * P / 180), truncated toward
// zero, and likewise for the cosine, where P is pi rounded to single
// precision and everything after that is evaluated in double precision. That
// P is slightly larger than pi, which is why sin 90 is 16383 and sin 30 is
// 8192 while sin 150 is 8191.
//
//   make_sine_tables OUTPUT.cpp
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const double single_pi = static_cast<double>(static_cast<float>(M_PI));

bool write_table(std::FILE* out, const char* name, const std::function<double(double)>& wave) {
    std::fprintf(out, "const int16_t %s[360] = {", name);
    for (int i = 0; i < 360; ++i) {
        long value = static_cast<long>(16384.0 * wave(i * single_pi / 180.0));  // truncates toward zero
        std::fprintf(out, "%s%ld,", i % 12 ? " " : "\n    ", value);
    }
    return std::fprintf(out, "\n};\n") > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sine_tables OUTPUT.cpp\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by make_sine_tables: 16384 * sin and cos of each degree, pi at single\n"
                 "// precision, truncated toward zero.\n"
                 "#include \"sinbobs/sinbobsx.h\"\n\n");
    bool written = write_table(out, "iSin_Table", [](double a) { return std::sin(a); }) &&
                   write_table(out, "iCos_Table", [](double a) { return std::cos(a); });
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_sine_tables: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
