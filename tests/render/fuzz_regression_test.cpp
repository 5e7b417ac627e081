// Every input that once made the engine, engine_stream or bitmap fuzzer fail, replayed the way
// that fuzzer runs it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/bitmap_input.h"
#include "fuzz/engine_run.h"
#include "text_test_support.h"

namespace swf::render {
namespace {

std::vector<std::uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int replay(const char* fuzzer, void (*run)(std::span<const std::uint8_t>)) {
    const std::filesystem::path dir = std::filesystem::path(QUELMAR_FUZZ_REGRESSIONS) / fuzzer;
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        if (file.path().filename() == "README") continue;
        SCOPED_TRACE(file.path().string());
        run(readAll(file.path()));
        ++replayed;
    }
    return replayed;
}

TEST(EngineFuzzRegressions, SavedInputsPlayAndDrawWithoutCrashing) {
    testing::ensureGuiApplication();
    RecordProperty("replayed", replay("engine", fuzzing::playAndDrawQuietly));
}

TEST(EngineFuzzRegressions, SavedStreamsPlayAsTheyArrive) {
    testing::ensureGuiApplication();
    RecordProperty("replayed", replay("engine_stream", fuzzing::playStreamedQuietly));
}

TEST(BitmapFuzzRegressions, SavedInputsDecodeOrAreRefused) {
    RecordProperty("replayed", replay("bitmap", fuzzing::decodeBitmapQuietly));
}

}  // namespace
}  // namespace swf::render
