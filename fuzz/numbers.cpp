// Number reading on arbitrary text: the notations the readers accept, the lenient and the
// leading-decimal forms. A value read must also read back from its decimal form.
#include "core/model/numbers.h"
#include "core/model/errors.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace model = busmason::model;
    const std::string_view text = busmason::fuzz::asText(data, size);
    const auto value = model::tryReadInteger(text);
    if (value) {
        const auto again = model::tryReadInteger(std::to_string(*value));
        if (!again || *again != *value) {
            std::abort();
        }
    }
    try {
        const auto strict = model::readInteger(text);
        if (!value || strict != *value) {
            std::abort();
        }
    } catch (const model::ConversionError&) {
        if (value) {
            std::abort();
        }
    }
    (void)model::leadingDecimal(text);
    (void)model::readIntegerLenient(text);
    return 0;
}
