// quelmar-fuzz-seeds DIR: writes the fuzzers' seed corpus, made by the test-side SWF writer.
// Whole movies (movie-*.swf, for the movie and stream fuzzers) and framed tag inputs
// (tag-*.bin: tag code, SWF version, body; for the tag fuzzer) go into the same folder; each
// fuzzer takes the others' seeds as extra, mostly quickly refused, inputs. With the engine
// built, drawing scenes (engine-*.swf), bitmap decoder inputs (bitmap-*.bin), sounds
// (sound-*.bin), FLV files (flv-*.bin) and video streams (video-*.bin, and movies embedding
// them) join them. Movies made to cost time or memory (hostile-*.swf) go to every fuzzer, and
// so do the AVM1 fuzzer's scripts (avm1-*.bin).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "file_bytes.h"
#include "fuzz/seeds/avm1_seeds.h"
#include "fuzz/seeds/hostile_movies.h"
#include "swf_samples.h"
#ifdef QUELMAR_ENGINE_SEEDS
#include "fuzz/seeds/engine_seeds.h"
#include "fuzz/seeds/sound_seeds.h"
#include "fuzz/seeds/video_seeds.h"
#endif

int main(int argc, char** argv) {
    using namespace swf::testing;
    if (argc != 2) {
        std::cerr << "usage: quelmar-fuzz-seeds DIR\n";
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int written = 0;
    auto put = [&](const std::string& name, const Bytes& bytes) {
        if (!writeFile(dir / name, bytes)) {
            std::cerr << "quelmar-fuzz-seeds: cannot write " << (dir / name).string() << "\n";
            std::exit(1);
        }
        ++written;
    };

    struct Variant {
        const char* name;
        Compression compression;
        int version;
    };
    for (auto v : {Variant{"fws5", Compression::None, 5}, Variant{"fws8", Compression::None, 8},
                   Variant{"cws6", Compression::Zlib, 6}, Variant{"cws10", Compression::Zlib, 10},
                   Variant{"zws13", Compression::Lzma, 13}})
        put(std::string("movie-all-") + v.name + ".swf", sampleMovie(v.compression, v.version));

    for (const SampleTag& t : sampleTags()) {
        put("movie-" + t.name + ".swf", MovieBuilder().tag(t.code, t.body).showFrame().build());
        Bytes framed(2 + t.body.size());
        framed[0] = static_cast<std::uint8_t>(t.code);
        framed[1] = 8;  // the SWF version the tag is decoded for
        std::copy(t.body.begin(), t.body.end(), framed.begin() + 2);
        put("tag-" + t.name + ".bin", framed);
    }
    for (const auto& [name, bytes] : swf::fuzzing::hostileSeedMovies())
        put("hostile-" + name + ".swf", bytes);
    for (const auto& [name, bytes] : swf::fuzzing::avm1SeedInputs())
        put("avm1-" + name + ".bin", bytes);
#ifdef QUELMAR_ENGINE_SEEDS
    for (const auto& [name, bytes] : swf::fuzzing::engineSeedMovies())
        put("engine-" + name + ".swf", bytes);
    for (const auto& [name, bytes] : swf::fuzzing::bitmapSeedInputs())
        put("bitmap-" + name + ".bin", bytes);
    for (const auto& [name, bytes] : swf::fuzzing::soundSeedInputs()) put(name, bytes);
    for (const auto& [name, bytes] : swf::fuzzing::videoSeedInputs()) put(name, bytes);
#endif
    std::cout << "wrote " << written << " seeds to " << dir.string() << "\n";
    return 0;
}
