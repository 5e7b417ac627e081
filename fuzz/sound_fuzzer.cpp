// Every sound decoder, as an event sound's clip and as stream blocks through the resampler.
#include <algorithm>

#include "fuzz/sound_input.h"
#include "swf/sound/resampler.h"
#include "swf/sound/sound_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t coding = data[0], mode = data[1];
    std::span<const std::uint8_t> body(data + 2, size - 2);
    swf::SoundDefinition def;
    def.format = static_cast<swf::SoundFormat>(coding & 15);
    def.rateCode = static_cast<std::uint8_t>((coding >> 4) & 3);
    def.is16Bit = coding & 0x40;
    def.stereo = coding & 0x80;
    if (!(mode & 1)) {
        def.sampleCount = (mode & 2) ? 0 : 0xffffffffu;
        def.data.assign(body.begin(), body.end());
        swf::sound::SoundClip clip(def, {.maxSeconds = 60});
        clip.prepare(SIZE_MAX);
        return 0;
    }
    auto decoder =
        swf::sound::makeSampleDecoder({def.format, def.rateCode, def.is16Bit, def.stereo});
    if (!decoder) return 0;
    std::vector<std::int16_t> samples, out;
    std::unique_ptr<swf::sound::Resampler> resampler;
    while (!body.empty()) {
        const std::size_t n = std::min<std::size_t>(body[0], body.size() - 1);
        decoder->feed(body.subspan(1, n));
        body = body.subspan(1 + n);
        samples.clear();
        while (decoder->decode(samples, 4096) > 0) {
            if (!resampler || resampler->inputRate() != decoder->rate())
                resampler =
                    std::make_unique<swf::sound::Resampler>(decoder->rate(), decoder->channels());
            resampler->push(samples.data(),
                            samples.size() / static_cast<std::size_t>(decoder->channels()), out);
            samples.clear();
            out.clear();
        }
    }
    return 0;
}
