// The EDS checker's verdict file on arbitrary bytes, read from a file as the program reads it.
#include "core/eds/eds_library.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("busmason-fuzz-verdict-" + std::to_string(::getpid()) + ".err");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    const bool written = std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (written) {
        const auto verdict = busmason::eds::readVerdict(file);
        (void)verdict;
    }
    return 0;
}
