// The EDS checker on arbitrary bytes.
#include "core/eds/eds_checker.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto findings = busmason::eds::checkEds(busmason::fuzz::asText(data, size), "fuzz.eds");
    (void)findings;
    return 0;
}
