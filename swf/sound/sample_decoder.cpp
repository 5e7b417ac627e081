/*
 * Chooses the decoder for a sound's coding and hands it just the settings it needs. The rate code
 * is turned into Hz first, but some formats ignore it.
 */
#include "swf/sound/sample_decoder.h"

#include "swf/sound/aac_decoder.h"
#include "swf/sound/adpcm_decoder.h"
#include "swf/sound/codec_decoder.h"
#include "swf/sound/mp3_decoder.h"
#include "swf/sound/pcm_decoder.h"

namespace swf::sound {

double rateOfCode(std::uint8_t rateCode) {
    static constexpr double kRates[4] = {5512.5, 11025, 22050, 44100};
    // The mask keeps the index inside the table for any byte: a code of 5 reads as 1, 11,025 Hz.
    return kRates[rateCode & 3];
}

std::unique_ptr<SampleDecoder> makeSampleDecoder(const SoundCoding& coding) {
    const double rate = rateOfCode(coding.rateCode);
    switch (coding.format) {
        case SoundFormat::UncompressedNativeEndian:
        case SoundFormat::UncompressedLittleEndian:
            return std::make_unique<PcmDecoder>(rate, coding.is16Bit, coding.stereo);
        case SoundFormat::Adpcm:
            return std::make_unique<AdpcmDecoder>(rate, coding.stereo);
        case SoundFormat::Mp3:
            return std::make_unique<Mp3Decoder>(rate);
        case SoundFormat::Nellymoser16k:
            // The format itself fixes the rate here, as in the 8 kHz and Speex cases, so the rate
            // code plays no part.
            return std::make_unique<CodecDecoder>(CodecDecoder::Codec::Nellymoser, 16000);
        case SoundFormat::Nellymoser8k:
            return std::make_unique<CodecDecoder>(CodecDecoder::Codec::Nellymoser, 8000);
        case SoundFormat::Nellymoser:
            return std::make_unique<CodecDecoder>(CodecDecoder::Codec::Nellymoser, rate);
        case SoundFormat::Speex:
            return std::make_unique<CodecDecoder>(CodecDecoder::Codec::Speex, 16000);
        case SoundFormat::Aac:
            return std::make_unique<AacDecoder>();
    }
    // Reached by a format value with no case above; the caller must test for null, as SoundClip
    // does.
    return nullptr;
}

}  // namespace swf::sound
