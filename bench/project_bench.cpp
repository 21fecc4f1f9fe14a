#include "bench_workspace.h"

#include "core/editor/network_session.h"
#include "core/persistence/coupler_file.h"
#include "core/persistence/project_file.h"
#include "core/persistence/project_io.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using busmason::editor::NetworkSession;

using busmason::bench::workspace;

/// Loading the saved project: parsing the XML, creating every node from its EDS, restoring the
/// writes and variables.
void BM_LoadProject(benchmark::State& state) {
    const fs::path file =
        workspace().project(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        auto r = busmason::persistence::loadProject(file, workspace().edsFolder());
        if (!r.session) {
            state.SkipWithError("the project did not load");
            return;
        }
        benchmark::DoNotOptimize(r.session);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadProject)
    ->ArgNames({"nodes", "varEntries"})
    ->Args({16, 16})
    ->Args({127, 16})
    ->Args({127, 1})
    ->Unit(benchmark::kMillisecond);

/// Saving both files, each written to disk in full before it replaces the old one.
void BM_SaveProject(benchmark::State& state) {
    const fs::path folder = workspace().root() / ("save" + std::to_string(state.range(0)) + "x" +
                                                  std::to_string(state.range(1)));
    fs::create_directories(folder);
    NetworkSession s = workspace().session(static_cast<int>(state.range(0)),
                                           static_cast<int>(state.range(1)), folder);
    for (auto _ : state) {
        busmason::persistence::saveProject(s);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(s.projectFile()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveProject)
    ->ArgNames({"nodes", "varEntries"})
    ->Args({16, 16})
    ->Args({127, 16})
    ->Args({127, 1})
    ->Unit(benchmark::kMillisecond);

/// The project file's bytes alone, without the file system.
void BM_WriteProjectBytes(benchmark::State& state) {
    NetworkSession s = workspace().session(static_cast<int>(state.range(0)),
                                           static_cast<int>(state.range(1)), workspace().root());
    for (auto _ : state) {
        benchmark::DoNotOptimize(busmason::persistence::writeProjectFile(s.network()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteProjectBytes)
    ->ArgNames({"nodes", "varEntries"})
    ->Args({16, 16})
    ->Args({127, 16})
    ->Args({127, 1})
    ->Unit(benchmark::kMillisecond);

/// Reading a coupler block of n terminals that each give a warning (a channel count beyond 32):
/// the time grows with the size of the file only.
void BM_ReadWarnedTerminals(benchmark::State& state) {
    std::string file = "<Module>\r\n<CouplerInfo><NodeID>5</NodeID>\r\n";
    for (int k = 0; k < state.range(0); ++k) {
        file += "<TerminalInfo><ID>1</ID><Tname>t</Tname><Varnumb>99</Varnumb><Pos>" +
                std::to_string(k) +
                "</Pos><Varinfo><Var><Vname>v</Vname><bitnumb>1</bitnumb><Config>0</Config>"
                "<dir>0</dir></Var></Varinfo></TerminalInfo>\r\n";
    }
    file += "</CouplerInfo>\r\n</Module>\r\n";
    for (auto _ : state) {
        busmason::model::Network network;
        std::vector<busmason::model::Diagnostic> diagnostics;
        if (!busmason::persistence::readCouplerFile(file, "p.pco", network, diagnostics, {})) {
            state.SkipWithError("the coupler file did not read");
            return;
        }
        benchmark::DoNotOptimize(diagnostics);
    }
    state.counters["bytes"] = static_cast<double>(file.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadWarnedTerminals)
    ->RangeMultiplier(2)
    ->Range(256, busmason::persistence::kMaxCouplerTerminals)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace
