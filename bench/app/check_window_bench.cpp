#include "bench_workspace.h"

#include "app/check/network_check_window.h"
#include "app/shell/app_context.h"
#include "app/shell/dialogs.h"
#include "app/shell/settings_store.h"

#include "core/translation/translation_table.h"

#include <QCoreApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace busmason;

/// Message boxes and windows that nobody answers.
class SilentDialogs : public app::Dialogs {
public:
    Answer message(QWidget*, Icon, const QString&, const QString&, Buttons buttons) override {
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    int exec(QDialog&) override { return 0; }
};

/// Checking a network in the shown check window: the check, the rows with their wrapped
/// messages, and the paint that follows.
void BM_CheckWindowShowsFindings(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const int entries = static_cast<int>(state.range(1));
    const fs::path folder = bench::workspace().root() / "check-window";
    editor::NetworkSession session = bench::workspace().session(nodes, entries, folder);
    app::SettingsStore settings(app::toText(bench::workspace().root() / "settings.ini"));
    SilentDialogs dialogs;
    app::AppContext context(translation::loadTranslationTable(
                                fs::path(BUSMASON_INSTALL_DATA) / translation::kTableFileName, 0)
                                .table,
                            0, settings, dialogs, fs::path(BUSMASON_INSTALL_DATA));
    app::NetworkCheckWindow window(context);
    window.prepare(session);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.runCheck();
        QCoreApplication::processEvents();
    }
    state.counters["findings"] = static_cast<double>(window.result().findings.size());
}
BENCHMARK(BM_CheckWindowShowsFindings)
    ->ArgNames({"nodes", "varEntries"})
    ->Args({16, 16})
    ->Args({127, 16})
    ->Unit(benchmark::kMillisecond);

} // namespace
