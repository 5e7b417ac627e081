/*
 * Mixes the registered sources into a ring of stereo floats on a thread of its own, while SDL's
 * callback drains the ring into the device. mixLoop alone advances writeAt_ and pull alone
 * advances readAt_ while sound runs, so the samples pass between the threads without a lock.
 * sourcesMutex_ guards the list of sources and is held through rendering. open() resets both
 * counters before either side runs, and close() ends the callback before the mixer.
 */
#include "control/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

namespace control {

namespace {

// The mixer's step, about 5.8 ms of sound; eight of them make up kAheadFrames.
constexpr std::size_t kChunkFrames = 256;

}  // namespace

SoundOutput& SoundOutput::shared() {
    static SoundOutput output;
    return output;
}

SoundOutput::~SoundOutput() {
    close();
}

bool SoundOutput::open() {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem_ = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &SoundOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        problem_ = SDL_GetError();
        // Undoes the init above, since close() does so only when a device is open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    problem_.clear();
    // Neither side is running yet: SDL opens a device paused, and the mixer starts below.
    readAt_ = writeAt_ = 0;
    running_ = true;
    // running_ has to be true by now, or the new thread would leave its loop at once.
    mixer_ = std::thread([this] { mixLoop(); });
    // The ring filled before the device first asks, so that starting is no underrun.
    for (int i = 0; i < 100 && ringFill() + kChunkFrames <= kAheadFrames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SoundOutput::close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // the callback has returned for good after this
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (mixer_.joinable()) {
        // Cleared before the wake-up, so that the mixer finds it false and the join can finish.
        running_ = false;
        wake_.notify_all();
        mixer_.join();
    }
}

void SoundOutput::add(std::shared_ptr<swf::sound::SoundSource> source) {
    std::lock_guard lock(sourcesMutex_);
    sources_.push_back(std::move(source));
}

void SoundOutput::remove(const swf::sound::SoundSource* source) {
    // Waits for a render in progress, as mixLoop holds this mutex meanwhile. What the source has
    // already put in the ring still plays.
    std::lock_guard lock(sourcesMutex_);
    std::erase_if(sources_, [&](const auto& s) { return s.get() == source; });
}

std::size_t SoundOutput::sourceCount() const {
    std::lock_guard lock(sourcesMutex_);
    return sources_.size();
}

std::size_t SoundOutput::ringFill() const {
    return writeAt_.load() - readAt_.load();
}

void SoundOutput::mixLoop() {
    std::vector<float> chunk(2 * kChunkFrames);
    while (running_) {
        // Adds whole chunks only: at a fill of 1792 one more makes 2048, at 1793 it waits.
        while (running_ && ringFill() + kChunkFrames <= kAheadFrames) {
            std::fill(chunk.begin(), chunk.end(), 0.0f);
            {
                std::lock_guard lock(sourcesMutex_);
                // The chunk is cleared once for all the sources, so render has to add to it, not
                // overwrite it.
                for (const auto& s : sources_) s->render(chunk.data(), kChunkFrames);
            }
            std::size_t at = writeAt_.load();
            for (std::size_t i = 0; i < kChunkFrames; ++i, ++at) {
                const std::size_t slot = 2 * (at % kRingFrames);
                // Sums beyond full scale are cut: two sources at 0.7 make 1.4, stored as 1.
                ring_[slot] = std::clamp(chunk[2 * i], -1.0f, 1.0f);
                ring_[slot + 1] = std::clamp(chunk[2 * i + 1], -1.0f, 1.0f);
            }
            // Published only after the samples are in place, since pull reads up to this count.
            writeAt_.store(at);
        }
        // Woken by the callback as it drains the ring, or after a short while at the latest.
        std::unique_lock lock(wakeMutex_);
        // The callback notifies without taking the mutex, so a wake-up can slip by just before
        // this wait; the time limit covers that.
        wake_.wait_for(lock, std::chrono::milliseconds(4));
    }
}

void SoundOutput::pull(float* out, std::size_t frames) {
    const std::size_t available = std::min(frames, ringFill());
    std::size_t at = readAt_.load();
    for (std::size_t i = 0; i < available; ++i, ++at) {
        const std::size_t slot = 2 * (at % kRingFrames);
        out[2 * i] = ring_[slot];
        out[2 * i + 1] = ring_[slot + 1];
    }
    readAt_.store(at);
    if (available < frames) {
        // If 512 frames are asked for and 300 are there, the last 212 become silence, and the call
        // counts as one underrun.
        std::fill(out + 2 * available, out + 2 * frames, 0.0f);
        ++underruns_;
    }
    // Silence counts too, so this can run ahead of the frames read from the ring.
    played_ += frames;
    wake_.notify_one();
}

void SoundOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    // A stereo frame is two floats, eight bytes: 4096 bytes are 512 frames.
    const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    static_cast<SoundOutput*>(self)->pull(reinterpret_cast<float*>(stream), frames);
}

}  // namespace control
