// Every input that once made the flv or video fuzzer fail, replayed the way that fuzzer runs it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/video_input.h"

namespace swf::video {
namespace {

int replay(const char* fuzzer, void (*run)(std::span<const std::uint8_t>)) {
    const std::filesystem::path dir = std::filesystem::path(QUELMAR_FUZZ_REGRESSIONS) / fuzzer;
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        if (file.path().filename() == "README") continue;
        SCOPED_TRACE(file.path().string());
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        run(bytes);
        ++replayed;
    }
    return replayed;
}

TEST(VideoFuzzRegressions, SavedFlvFilesReadAndPlay) {
    RecordProperty("replayed", replay("flv", fuzzing::readFlvQuietly));
}

TEST(VideoFuzzRegressions, SavedStreamsDecodeOrAreRefused) {
    RecordProperty("replayed", replay("video", fuzzing::decodeVideoQuietly));
}

}  // namespace
}  // namespace swf::video
