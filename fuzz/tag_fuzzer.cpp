// One tag body at a time, framed into a movie, so that mutations reach the record decoders.
#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto movie = swf::fuzzing::movieFromTagInput({data, size});
    swf::fuzzing::parseQuietly(movie);
    return 0;
}
