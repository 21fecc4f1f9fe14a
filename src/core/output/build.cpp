#include "core/output/build.h"

#include "core/output/declarations.h"
#include "core/output/io_map.h"
#include "core/output/network_file.h"
#include "core/util/file_io.h"

#include <algorithm>

namespace busmason::output {

namespace {

std::vector<GeneratedFile> generate(const model::Network& net, const BusParameters& bus,
                                    std::string_view projectName) {
    const std::vector<Variable> variables = collectVariables(net);
    std::vector<GeneratedFile> files;
    files.push_back(networkFile(net, bus));
    files.push_back(ioMapDump(variables));
    files.push_back(ioMapFile(net, variables));
    files.push_back(globalVariableList(net, variables, projectName));
    files.push_back(exportFile(net, variables));
    return files;
}

/// The project name becomes a file name in the project folder: it must be one plain name.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

model::Diagnostic buildError(std::string file, std::string message) {
    return {model::Severity::Error, std::move(file), 0, {}, std::move(message)};
}

} // namespace

std::vector<GeneratedFile> generateControllerFiles(const model::Network& net,
                                                   std::string_view projectName) {
    return generate(net, checkBusParameters(net).parameters, projectName);
}

BuildReport build(const model::Network& net, const std::filesystem::path& projectFolder,
                  std::string_view projectName) {
    BuildReport report;
    std::error_code ec;
    // An empty folder would mean the current folder, which the build never writes into.
    const std::filesystem::path folder =
        projectFolder.empty() ? projectFolder : std::filesystem::absolute(projectFolder, ec);
    const std::string folderText = util::displayPath(projectFolder);
    if (folder.empty() || ec || !std::filesystem::is_directory(folder, ec)) {
        report.errors.push_back(buildError(folderText, "the project folder does not exist"));
        return report;
    }
    BusParameterCheck bus = checkBusParameters(net);
    report.errors = std::move(bus.errors);
    if (!isPlainFileName(projectName)) {
        report.errors.push_back(buildError(
            folderText, "the project name '" + std::string(projectName) + "' cannot name a file"));
    }
    std::vector<GeneratedFile> files = generate(net, bus.parameters, projectName);
    for (GeneratedFile& file : files) {
        for (model::Diagnostic& d : file.diagnostics) {
            d.file = util::displayPath(folder / file.name);
            (d.severity == model::Severity::Error ? report.errors : report.warnings)
                .push_back(std::move(d));
        }
    }
    if (!report.errors.empty()) {
        return report;
    }

    std::vector<util::FileContent> contents;
    for (const GeneratedFile& file : files) {
        contents.push_back({folder / file.name, file.bytes});
    }
    const std::vector<model::FileError> failures = util::writeFilesEach(contents);
    for (const util::FileContent& c : contents) {
        const std::string path = util::displayPath(c.path);
        const auto failure =
            std::find_if(failures.begin(), failures.end(),
                         [&](const model::FileError& e) { return e.path() == path; });
        if (failure == failures.end()) {
            report.written.push_back(c.path);
        } else {
            report.errors.push_back(buildError(path, "cannot be written: " + failure->reason()));
        }
    }
    // The rest are folders that could not be flushed after their files were put in place.
    for (const model::FileError& e : failures) {
        if (std::none_of(contents.begin(), contents.end(), [&](const util::FileContent& c) {
                return util::displayPath(c.path) == e.path();
            })) {
            report.errors.push_back(buildError(e.path(), e.reason()));
        }
    }
    return report;
}

} // namespace busmason::output
