// The EDS reader on arbitrary bytes: it gives a node or diagnostics, never a crash, a hang or an
// exception.
#include "core/eds/eds_parser.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result =
        busmason::eds::parseEds(busmason::fuzz::asText(data, size), "fuzz.eds", "fuzz.eds", 5);
    (void)result;
    return 0;
}
