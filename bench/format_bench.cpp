// Reading a large generated movie (mostly shapes) as FWS, CWS and ZWS, next to a plain zlib
// inflate of the same compressed body: the cost of decoding beyond decompression.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>

#include "swf/format/movie.h"
#include "swf_writer.h"

namespace {

using swf::testing::Bytes;
using swf::testing::Compression;

// About 25 MB of uncompressed tags: 2500 shapes of 4000 edges each, smooth outlines of lines
// and curves with style changes (as drawn outlines compress: roughly 3 to 1), placed over 100
// frames.
Bytes bigMovie(Compression c) {
    using namespace swf::testing;
    std::uint32_t seed = 12345;
    auto rnd = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    MovieBuilder b;
    b.version(10).compression(c);
    for (int id = 1; id <= 2500; ++id) {
        ShapeDesc d;
        d.fills = {Fill::solid({static_cast<std::uint8_t>(id), 80, 160, 255}),
                   Fill::gradient(0x10, {}, {{0, {0, 0, 0, 255}}, {255, {255, 255, 255, 255}}})};
        d.lines = {Line::solid(20, {0, 0, 0, 255})};
        d.moveStyle(rnd(4000) - 2000, rnd(4000) - 2000, 1, 0, 1);
        double angle = rnd(628) / 100.0;
        for (int e = 0; e < 4000; ++e) {
            if (e % 200 == 199) d.style(2, 1, 1);
            angle += (rnd(41) - 20) / 100.0;
            int length = 20 + rnd(8) * 20;
            auto dx = static_cast<std::int32_t>(std::lround(std::cos(angle) * length));
            auto dy = static_cast<std::int32_t>(std::lround(std::sin(angle) * length));
            if (e % 3 == 0)
                d.curveBy(dx / 2, dy / 2, dx - dx / 2, dy - dy / 2);
            else
                d.lineBy(dx, dy);
        }
        b.tag(kDefineShape3,
              defineShape(static_cast<std::uint16_t>(id), {-4000, 4000, -4000, 4000}, d, 3));
        if (id % 25 == 0) {
            Place p;
            p.depth = static_cast<std::uint16_t>(id / 25);
            p.characterId = id;
            p.hasMatrix = true;
            b.tag(kPlaceObject2, placeObject(p)).showFrame();
        }
    }
    return b.build();
}

// Each kind is built when first asked for: one benchmark run alone does not pay for the others.
const Bytes& movie(Compression c) {
    if (c == Compression::None) {
        static const Bytes fws = bigMovie(Compression::None);
        return fws;
    }
    if (c == Compression::Zlib) {
        static const Bytes cws = bigMovie(Compression::Zlib);
        return cws;
    }
    static const Bytes zws = bigMovie(Compression::Lzma);
    return zws;
}

void parse(benchmark::State& state, Compression c) {
    const Bytes& file = movie(c);
    std::size_t uncompressed = 0;
    for (auto _ : state) {
        swf::Movie m = swf::parseMovie(file);
        uncompressed = m.actualLength;
        benchmark::DoNotOptimize(m.dictionary.size());
        if (!m.warnings.empty()) state.SkipWithError(m.warnings.front().message.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed));
    state.counters["uncompressed_MB"] = static_cast<double>(uncompressed) / 1e6;
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}

void BM_ReadMovieFws(benchmark::State& state) {
    parse(state, Compression::None);
}
void BM_ReadMovieCws(benchmark::State& state) {
    parse(state, Compression::Zlib);
}
void BM_ReadMovieZws(benchmark::State& state) {
    parse(state, Compression::Lzma);
}

// Only the zlib inflate of the CWS body into one buffer, nothing decoded.
void BM_InflateCwsBodyOnly(benchmark::State& state) {
    const Bytes& file = movie(Compression::Zlib);
    std::uint32_t declared =
        file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<std::uint32_t>(file[7]) << 24);
    Bytes out(declared - 8);
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        int rc =
            uncompress(out.data(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8));
        if (rc != Z_OK) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * declared));
}

BENCHMARK(BM_ReadMovieFws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMovieCws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateCwsBodyOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMovieZws)->Unit(benchmark::kMillisecond);

}  // namespace
