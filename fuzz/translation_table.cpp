// The translation table on arbitrary bytes, in every language column.
#include "core/translation/translation_table.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int language = 0; language < 3; ++language) {
        const auto load = busmason::translation::parseTranslationTable(
            busmason::fuzz::asText(data, size), language, "fuzz.txt");
        (void)load;
    }
    return 0;
}
