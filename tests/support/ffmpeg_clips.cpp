#include "ffmpeg_clips.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace swf::testing {

namespace {

namespace fs = std::filesystem;

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A folder of this process's own, removed with everything in it.
struct WorkFolder {
    fs::path path;
    WorkFolder() {
        static std::atomic<int> counter{0};
        path = fs::temp_directory_path() /
               ("quelmar-clip-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path);
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

void run(const std::string& command, const fs::path& errors) {
    const std::string line = command + " 2>'" + errors.string() + "'";
    if (std::system(line.c_str()) != 0) {
        const Bytes said = readFile(errors);
        throw std::runtime_error("ffmpeg failed: " + command + "\n" +
                                 std::string(said.begin(), said.end()));
    }
}

}  // namespace

Clip encodeClip(const ClipSpec& spec) {
    WorkFolder folder;
    const fs::path flv = folder.path / "clip.flv", rgb = folder.path / "clip.rgb",
                   errors = folder.path / "errors.txt";
    const bool screen = spec.encoder.rfind("flashsv", 0) == 0;
    std::string options = " -pix_fmt " + std::string(screen ? "bgr24" : "yuv420p");
    // Baseline H.264 has no reordered frames: each packet gives its own picture at once.
    if (spec.encoder == "libx264") options += " -profile:v baseline -bf 0 -tune zerolatency";
    if (!spec.encoderOptions.empty()) options += " " + spec.encoderOptions;
    const std::string ffmpeg = "ffmpeg -nostdin -hide_banner -v error -y";
    std::string soundInput, soundCoding = " -an";
    if (!spec.audio.empty()) {
        const double seconds = double(spec.frames) / spec.rate;
        soundInput =
            " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds);
        soundCoding = " -c:a " + spec.audio + " -ar " + std::to_string(spec.audioRate) + " -ac 1";
    }
    // A pattern may carry options of its own ("gradients=seed=7").
    const char* more = spec.pattern.find('=') == std::string::npos ? "=" : ":";
    const std::string input = " -f lavfi -i " + spec.pattern + more +
                              "size=" + std::to_string(spec.width) + "x" +
                              std::to_string(spec.height) + ":rate=" + std::to_string(spec.rate);
    run(ffmpeg + input + soundInput + " -frames:v " + std::to_string(spec.frames) + " -c:v " +
            spec.encoder + " -g " + std::to_string(spec.keyInterval) + options + soundCoding +
            " '" + flv.string() + "'",
        errors);
    run(ffmpeg + " -i '" + flv.string() +
            "' -fps_mode passthrough -an -f rawvideo -pix_fmt rgb24 '" + rgb.string() + "'",
        errors);
    Clip clip;
    clip.spec = spec;
    clip.flv = readFile(flv);
    const Bytes pixels = readFile(rgb);
    const std::size_t frameBytes = std::size_t(spec.width) * spec.height * 3;
    for (std::size_t at = 0; at + frameBytes <= pixels.size(); at += frameBytes)
        clip.frames.emplace_back(pixels.begin() + std::ptrdiff_t(at),
                                 pixels.begin() + std::ptrdiff_t(at + frameBytes));
    return clip;
}

std::vector<Bytes> decodeFlv(const Bytes& flv, int width, int height,
                             const std::string& pixelFormat) {
    WorkFolder folder;
    const fs::path in = folder.path / "in.flv", out = folder.path / "out.raw",
                   errors = folder.path / "errors.txt";
    {
        std::ofstream file(in, std::ios::binary);
        file.write(reinterpret_cast<const char*>(flv.data()), std::streamsize(flv.size()));
    }
    run("ffmpeg -nostdin -hide_banner -v error -y -i '" + in.string() +
            "' -fps_mode passthrough -an -f rawvideo -pix_fmt " + pixelFormat + " '" +
            out.string() + "'",
        errors);
    const Bytes pixels = readFile(out);
    const std::size_t frameBytes =
        std::size_t(width) * std::size_t(height) * (pixelFormat == "rgba" ? 4 : 3);
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at + frameBytes <= pixels.size(); at += frameBytes)
        frames.emplace_back(pixels.begin() + std::ptrdiff_t(at),
                            pixels.begin() + std::ptrdiff_t(at + frameBytes));
    return frames;
}

}  // namespace swf::testing
