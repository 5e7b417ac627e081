// The bitmap decoders: JPEG with shared tables and stray markers, embedded PNG and GIF, alpha
// planes, and every lossless pixel format.
#include <QtGlobal>

#include "fuzz/bitmap_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged images make Qt's decoders talk; the fuzzer's output should show findings only.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::decodeBitmapQuietly({data, size});
    return 0;
}
