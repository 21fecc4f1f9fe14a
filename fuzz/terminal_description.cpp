// A coupler terminal description on arbitrary bytes.
#include "core/coupler/terminal_library.h"
#include "fuzz_input.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<busmason::model::Diagnostic> diagnostics;
    const auto type = busmason::coupler::parseTerminalDescription(
        busmason::fuzz::asText(data, size), "fuzz.xml", diagnostics);
    (void)type;
    return 0;
}
