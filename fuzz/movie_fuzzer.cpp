// Whole files: signature, decompression, header, tag framing and every tag decoder.
#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::parseQuietly({data, size});
    return 0;
}
