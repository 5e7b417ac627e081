#pragma once

// Replays every input saved in fuzz/regressions/<fuzzer>/ (QUELMAR_FUZZ_REGRESSIONS) the way
// that fuzzer runs it; returns how many there were.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

namespace swf::testing {

inline int replayFuzzRegressions(const char* fuzzer, void (*run)(std::span<const std::uint8_t>)) {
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

}  // namespace swf::testing
