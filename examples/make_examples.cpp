// Writes the example movies bundled with Quelmar, using the project's own SWF writer.
//   quelmar-make-examples DIR

#include "swf_writer.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using swf::testing::Bytes;
using swf::testing::MovieBuilder;

Bytes introMovie() {
    MovieBuilder movie;
    movie.version(6).stage({0, 480 * 20, 0, 320 * 20}).frameRate(12).background(24, 40, 96);
    for (int frame = 0; frame < 24; ++frame) movie.showFrame();
    return movie.build();
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!writeFile(dir + "/intro.swf", introMovie())) {
        std::fprintf(stderr, "cannot write %s/intro.swf\n", dir.c_str());
        return 1;
    }
    return 0;
}
