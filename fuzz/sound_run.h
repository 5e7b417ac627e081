#pragma once

// One sound fuzzer input run: every decoder, as an event sound's clip and as stream blocks
// through the resampler (the layout is in sound_input.h). Shared by the fuzz target and the
// test that replays fuzz/regressions/sound.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "swf/sound/resampler.h"
#include "swf/sound/sound_clip.h"

namespace swf::fuzzing {

inline void runSoundInput(std::span<const std::uint8_t> data) {
    if (data.size() < 2) return;
    const std::uint8_t coding = data[0], mode = data[1];
    std::span<const std::uint8_t> body = data.subspan(2);
    SoundDefinition def;
    def.format = static_cast<SoundFormat>(coding & 15);
    def.rateCode = static_cast<std::uint8_t>((coding >> 4) & 3);
    def.is16Bit = coding & 0x40;
    def.stereo = coding & 0x80;
    if (!(mode & 1)) {
        def.sampleCount = (mode & 2) ? 0 : 0xffffffffu;
        def.data.assign(body.begin(), body.end());
        sound::SoundClip clip(def, {.maxSeconds = 60});
        clip.prepare(SIZE_MAX);
        return;
    }
    auto decoder = sound::makeSampleDecoder({def.format, def.rateCode, def.is16Bit, def.stereo});
    if (!decoder) return;
    std::vector<std::int16_t> samples, out;
    std::unique_ptr<sound::Resampler> resampler;
    while (!body.empty()) {
        const std::size_t n = std::min<std::size_t>(body[0], body.size() - 1);
        decoder->feed(body.subspan(1, n));
        body = body.subspan(1 + n);
        samples.clear();
        while (decoder->decode(samples, 4096) > 0) {
            if (!resampler || resampler->inputRate() != decoder->rate())
                resampler =
                    std::make_unique<sound::Resampler>(decoder->rate(), decoder->channels());
            resampler->push(samples.data(),
                            samples.size() / static_cast<std::size_t>(decoder->channels()), out);
            samples.clear();
            out.clear();
        }
    }
}

}  // namespace swf::fuzzing
