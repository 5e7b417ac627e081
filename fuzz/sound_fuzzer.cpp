// Every sound decoder, as an event sound's clip and as stream blocks through the resampler.
#include "fuzz/sound_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::runSoundInput({data, size});
    return 0;
}
