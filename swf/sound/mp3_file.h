#pragma once

// What a loaded MP3 file says of itself (Sound.loadSound): the length of the MPEG audio frames
// that have arrived, and its ID3 tags - ID3v2 (2.2, 2.3, 2.4) at the start, ID3v1 (and 1.1's
// track) in the last 128 bytes - as the classic player's Sound.id3 names them: each text
// frame by its four-letter id (TIT2, TPE1, COMM...), and songname, artist, album, year,
// comment, track and genre.
//
// Every size is checked against the bytes; damage ends a tag's reading, never more.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace swf::sound {

// The size of the ID3v2 tag the bytes start with (0: none); none while too few bytes have
// come to tell.
std::optional<std::size_t> id3v2Size(std::span<const std::uint8_t> bytes);

// Counts the layer III frames of a file as it arrives: scan() goes on from where it stopped.
class Mp3Length {
  public:
    // `bytes` is the file so far (each call a longer prefix of the same file).
    void scan(std::span<const std::uint8_t> bytes);
    double durationMs() const { return seconds_ * 1000; }
    std::size_t frames() const { return frames_; }

  private:
    std::size_t offset_ = 0;
    bool started_ = false;  // the leading tag passed
    double seconds_ = 0;
    std::size_t frames_ = 0;
};

using Id3Tags = std::vector<std::pair<std::string, std::string>>;  // name, UTF-8 text
// The ID3v2 tag at the start of `bytes` (it must be whole).
Id3Tags readId3v2(std::span<const std::uint8_t> bytes);
// The ID3v1 tag at the end of a whole file.
Id3Tags readId3v1(std::span<const std::uint8_t> file);

}  // namespace swf::sound
