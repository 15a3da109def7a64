// Fuzz target: the JPEG 2000 decoder over arbitrary bytes.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Zest::LoadJ2KCodecLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zest::FuzzDecoder(data, size, Zest::ImageLib::ReadJPEG2000Image);
    return 0;
}
