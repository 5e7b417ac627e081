// Every input that once made a fuzzer fail, replayed the way that fuzzer reads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_inputs.h"

namespace swf {
namespace {

// A file that cannot be opened yields an empty vector, because the stream iterator then equals the
// end iterator at once.
std::vector<std::uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, SavedInputsAreAnsweredWithoutCrashing) {
    std::filesystem::path root = QUELMAR_FUZZ_REGRESSIONS;
    // Checked first, since directory_iterator throws when the directory does not exist.
    ASSERT_TRUE(std::filesystem::is_directory(root));
    int replayed = 0;
    for (const auto& dir : std::filesystem::directory_iterator(root)) {
        if (!dir.is_directory()) continue;
        std::string fuzzer = dir.path().filename().string();
        // test_render replays the engine's fuzzers.
        if (fuzzer == "engine" || fuzzer == "engine_stream" || fuzzer == "bitmap") continue;
        for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
            if (file.path().filename() == "README") continue;
            auto bytes = readAll(file.path());
            SCOPED_TRACE(file.path().string());
            // The subdirectory's name chooses the reader: "tag" bytes are first turned into a
            // movie, "stream" bytes go to the streaming reader, and files under a name not singled
            // out here are parsed whole.
            if (fuzzer == "tag") {
                fuzzing::parseQuietly(fuzzing::movieFromTagInput(bytes));
            } else if (fuzzer == "stream") {
                fuzzing::streamQuietly(bytes);
            } else {
                fuzzing::parseQuietly(bytes);
            }
            ++replayed;
        }
    }
    // Only noted in the test report, so an empty directory still passes.
    RecordProperty("replayed", replayed);
}

}  // namespace
}  // namespace swf
