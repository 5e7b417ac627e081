#pragma once

// The program's one audio output: the sound of every movie window mixed into one stream to the
// desktop's sound server (PulseAudio, or PipeWire's Pulse service) through SDL2's audio.
//
// SDL2 was chosen over Qt Multimedia's sink and PortAudio: its PulseAudio back end talks to the
// server natively (Debian's PortAudio reaches it only through ALSA's plug-in), it pulls from a
// callback on its own thread (a Qt sink needs an event loop on the thread that owns it), and it
// brings no media framework along.
//
// Threads: the movie's side adds and removes sources; a mixing thread of ours renders them
// (decoding happens there) into a ring a few milliseconds ahead; SDL's callback only copies from
// the ring, and counts an underrun when the ring is short. Nothing runs on the user-interface
// thread but add() and remove().

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "swf/sound/movie_sound.h"

namespace control {

class SoundOutput {
  public:
    // Frames of the device's buffer and of the ring kept ahead of it, at 44,100 Hz: with the
    // server's own buffer, well under 100 ms from a sound's start to the speaker.
    static constexpr int kDeviceFrames = 512;
    static constexpr int kAheadFrames = 2048;

    static SoundOutput& shared();
    ~SoundOutput();

    // Opens the device if it is not open; false when there is no sound server or device
    // (problem() says why). Each call tries again, so a server started later is found by the
    // next movie.
    bool open();
    bool isOpen() const { return device_ != 0; }
    const std::string& problem() const { return problem_; }
    // Closes the device and ends the mixing thread; sources stay registered.
    void close();

    void add(std::shared_ptr<swf::sound::SoundSource> source);
    // Once this returns the source is never rendered again.
    void remove(const swf::sound::SoundSource* source);
    std::size_t sourceCount() const;

    // Callbacks that found the ring short; frames handed to the device since it opened.
    std::uint64_t underruns() const { return underruns_.load(); }
    std::uint64_t framesPlayed() const { return played_.load(); }
    // Frames rendered into the ring since it opened; while a source renders, where its first
    // frame will be (framesPlayed() passes it once the device has taken that frame).
    std::uint64_t framesMixed() const { return writeAt_.load(); }
    // The latency this output adds before the server: ring plus device buffer, in seconds.
    static double bufferedSeconds() { return (kDeviceFrames + kAheadFrames) / 44100.0; }

  private:
    SoundOutput() = default;
    static void callback(void* self, std::uint8_t* stream, int bytes);
    void pull(float* out, std::size_t frames);
    void mixLoop();
    std::size_t ringFill() const;

    std::uint32_t device_ = 0;
    std::string problem_;

    mutable std::mutex sourcesMutex_;  // held while the sources render
    std::vector<std::shared_ptr<swf::sound::SoundSource>> sources_;

    // Single producer (the mixing thread), single consumer (SDL's callback).
    static constexpr std::size_t kRingFrames = 8192;
    std::vector<float> ring_ = std::vector<float>(2 * kRingFrames);
    std::atomic<std::size_t> readAt_{0}, writeAt_{0};  // in frames, ever growing

    std::thread mixer_;
    std::atomic<bool> running_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<std::uint64_t> underruns_{0}, played_{0};
};

}  // namespace control
