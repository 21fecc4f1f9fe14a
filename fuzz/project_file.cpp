// The project file and the coupler module file on arbitrary bytes, with the nodes created from the
// bundled EDS library. The input holds both files: the project file, then after the first NUL byte
// the coupler module file read into the network the project gave.
#include "core/persistence/project_file.h"
#include "core/editor/network_session.h"
#include "core/persistence/coupler_file.h"
#include "fuzz_input.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bm = busmason;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = bm::fuzz::asText(data, size);
    const std::size_t split = input.find('\0');
    const std::string_view project = input.substr(0, split);
    const std::string_view coupler =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    static const std::filesystem::path edsFolder = BUSMASON_FUZZ_EDS_FOLDER;
    bm::editor::NetworkSession session("/nonexistent/fuzz", "fuzz");
    std::vector<bm::model::Diagnostic> diagnostics;
    bm::persistence::UnbuiltNodes unbuilt;
    if (bm::persistence::readProjectFile(project, "fuzz.bsm", edsFolder, session, diagnostics,
                                         unbuilt)) {
        (void)bm::persistence::readCouplerFile(coupler, "fuzz.pco", session.network(), diagnostics,
                                               unbuilt);
        // What was read must write back out.
        (void)bm::persistence::writeProjectFile(session.network());
        (void)bm::persistence::writeCouplerFile(session.network());
    }
    return 0;
}
