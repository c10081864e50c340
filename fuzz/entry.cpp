// The libFuzzer entry of one target, chosen when it is built: ZAV_FUZZ_FUNCTION
// names one of the functions of targets.h.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return zavfuzz::ZAV_FUZZ_FUNCTION(data, size);
}
