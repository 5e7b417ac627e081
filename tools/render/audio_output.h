#pragma once

// The sound half of quelmar-render: what a movie plays during a range of ticks, mixed as the
// engine mixes it, written as a WAV file (44,100 Hz, 16-bit, stereo) whose time 0 is the start
// of the first tick asked for; tick i starts at (i - 1) / fps seconds. The file is written as
// the ticks are played, so a long range costs no memory.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace quelmar_render {

class WavWriter {
  public:
    // False (with `error`) when the file cannot be made.
    bool open(const std::string& path, std::string& error);
    void append(const std::vector<std::int16_t>& stereo);
    // Writes the sizes into the header; false (with `error`) when anything failed.
    bool finish(std::string& error);

  private:
    std::string path_;
    std::ofstream out_;
    std::uint64_t samples_ = 0;
};

}  // namespace quelmar_render
