#include "core/eds/eds_checker.h"
#include "core/eds/eds_parser.h"
#include "core/util/file_io.h"
#include "core/util/text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct CorpusFile {
    std::string name;
    std::string bytes;
};

/// Every EDS/DCF file of the shared corpus, read into memory once.
const std::vector<CorpusFile>& corpus() {
    static const std::vector<CorpusFile> files = [] {
        std::vector<CorpusFile> out;
        const auto dir = std::filesystem::path(BUSMASON_SHARED_DIR) / "eds-corpus";
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            const auto ext = e.path().extension().string();
            if (ext == ".eds" || ext == ".dcf") {
                out.push_back({e.path().filename().string(), busmason::util::readFile(e.path())});
            }
        }
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
        return out;
    }();
    return files;
}

/// Parses every corpus file once per iteration: files/s and bytes/s over the whole corpus.
void BM_ParseCorpus(benchmark::State& state) {
    const auto& files = corpus();
    if (files.empty()) {
        state.SkipWithError("the EDS corpus (../shared/eds-corpus) is absent");
        return;
    }
    std::size_t bytes = 0;
    for (const auto& f : files) {
        bytes += f.bytes.size();
    }
    for (auto _ : state) {
        for (const auto& f : files) {
            auto r = busmason::eds::parseEds(f.bytes, f.name, f.name, 1);
            benchmark::DoNotOptimize(r.node);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["files/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * files.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kMillisecond);

/// The largest corpus file alone.
void BM_ParseLargest(benchmark::State& state) {
    const auto& files = corpus();
    if (files.empty()) {
        state.SkipWithError("the EDS corpus (../shared/eds-corpus) is absent");
        return;
    }
    const auto& largest = *std::max_element(files.begin(), files.end(), [](auto& a, auto& b) {
        return a.bytes.size() < b.bytes.size();
    });
    state.SetLabel(largest.name);
    for (auto _ : state) {
        auto r = busmason::eds::parseEds(largest.bytes, largest.name, largest.name, 1);
        benchmark::DoNotOptimize(r.node);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largest.bytes.size()));
}
BENCHMARK(BM_ParseLargest)->Unit(benchmark::kMicrosecond);

/// Hostile files: what they cost is bounded by the caps, whatever they ask for.
std::string hostileText(int kind) {
    std::string text;
    switch (kind) {
    case 0: // 5 MB of "["
        text.assign(5'000'000, '[');
        break;
    case 1: // CompactSubObj objects that would make ten million entries (about 1 MB)
        for (int i = 0; i < 40000; ++i) {
            text += "[2000]\nCompactSubObj=254\n";
        }
        break;
    case 2: // a section on every line (2 MB)
        for (int i = 0; i < 1'000'000; ++i) {
            text += "[\n";
        }
        break;
    default: // 3840 mapping values towards an object of 55000 entries (750 KB)
        for (unsigned m = 0x1600; m <= 0x16FF; ++m) {
            text += "[" + busmason::util::hexUpper(m, 4) + "]\nSubNumber=16\n";
            for (unsigned s = 1; s <= 15; ++s) {
                text += "[" + busmason::util::hexUpper(m, 4) + "sub" + busmason::util::hexUpper(s) +
                        "]\nDefaultValue=0x2000FF08\n";
            }
        }
        text += "[2000]\nSubNumber=2\n";
        for (int i = 0; i < 55000; ++i) {
            text += "[2000sub1]\n";
        }
        break;
    }
    return text;
}

const char* const kHostileNames[] = {"5 MB of [", "CompactSubObj x 40000", "[ on every line",
                                     "mappings into a long object"};

void BM_ParseHostile(benchmark::State& state) {
    const std::string text = hostileText(static_cast<int>(state.range(0)));
    state.SetLabel(kHostileNames[state.range(0)]);
    for (auto _ : state) {
        auto r = busmason::eds::parseEds(text, "hostile.eds", "hostile.eds", 1);
        benchmark::DoNotOptimize(r.node);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseHostile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_CheckHostile(benchmark::State& state) {
    const std::string text = hostileText(static_cast<int>(state.range(0)));
    state.SetLabel(kHostileNames[state.range(0)]);
    for (auto _ : state) {
        auto findings = busmason::eds::checkEds(text, "hostile.eds");
        benchmark::DoNotOptimize(findings);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckHostile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
