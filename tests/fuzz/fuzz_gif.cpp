// Fuzz target: the GIF decoder over arbitrary bytes.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zest::FuzzDecoder(data, size, Zest::ImageLib::ReadGIFImage);
    return 0;
}
