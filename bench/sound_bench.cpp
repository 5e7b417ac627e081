// Sound costs. Both run on one thread, as the output's mixing thread does.
//
// BM_Mp3Decode: ten seconds of a 44.1 kHz stereo tone, encoded once by LAME at 128 kbit/s,
// decoded to the output rate through a SoundClip (libmpg123, then the resampler) each
// iteration. "realtime" is seconds of sound decoded per second of CPU: the goal is at least
// 200.
// BM_Mix32Voices: 32 event voices (half through a gain other than unity, as clip volumes and
// pans make them) mixed a 512-frame device buffer per iteration. "core_share" is the CPU time
// per second of sound: the goal is under 0.01 (1% of one core).

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "sound_fixtures.h"
#include "swf/sound/mixer.h"
#include "swf/sound/sound_clip.h"

namespace {

using namespace swf::testing;

constexpr int kRate = 44100;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const swf::SoundDefinition& mp3Sound() {
    static const swf::SoundDefinition def = [] {
        constexpr std::size_t frames = 10 * kRate;
        const Samples s = tone(440, kRate, frames, 2, 660);
        int delay = 0;
        Bytes data = {0, 0};  // seek samples
        const Bytes mp3 = encodeWith("libmp3lame", s, kRate, 2, &delay);
        data.insert(data.end(), mp3.begin(), mp3.end());
        return soundDefinition(2, 3, true, true, static_cast<std::uint32_t>(frames), data);
    }();
    return def;
}

void BM_Mp3Decode(benchmark::State& state) {
    const swf::SoundDefinition& def = mp3Sound();
    double seconds = 0;
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        swf::sound::SoundClip clip(def);
        const std::size_t frames = clip.prepare(SIZE_MAX);
        benchmark::DoNotOptimize(clip.frames());
        seconds += static_cast<double>(frames) / kRate;
    }
    state.counters["realtime"] = seconds / (cpuSeconds() - cpuStart);
}
BENCHMARK(BM_Mp3Decode)->Unit(benchmark::kMillisecond);

void BM_Mix32Voices(benchmark::State& state) {
    // Three seconds of stereo tone, decoded before timing; each voice loops it from its own
    // place so that they never end and never line up.
    const Samples s = tone(440, kRate, 3 * kRate, 2, 550);
    Bytes pcm;
    for (std::int16_t v : s) {
        pcm.push_back(static_cast<std::uint8_t>(v & 0xff));
        pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    }
    auto clip = std::make_shared<swf::sound::SoundClip>(
        soundDefinition(3, 3, true, true, static_cast<std::uint32_t>(3 * kRate), pcm));
    clip->prepare(SIZE_MAX);
    swf::sound::Mixer mixer;
    for (std::uint32_t v = 0; v < 32; ++v) {
        swf::SoundInfo info;
        info.inPoint = v * 1000;
        info.loopCount = 65535;
        const swf::sound::VoiceGain gain =
            v % 2 ? swf::sound::VoiceGain{0.5f, 0, 0.8f, 0} : swf::sound::VoiceGain{};
        mixer.startSound(clip, static_cast<std::uint16_t>(v + 1), info, v + 1, gain);
    }
    constexpr std::size_t kBuffer = 512;
    std::vector<float> out(2 * kBuffer);
    std::size_t mixed = 0;
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        mixer.mix(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
        mixed += kBuffer;
    }
    state.counters["core_share"] = (cpuSeconds() - cpuStart) / (static_cast<double>(mixed) / kRate);
    state.counters["voices"] = static_cast<double>(mixer.voiceCount());
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
