#include "tour.h"

#include "app/check/network_check_window.h"

#include "core/persistence/project_io.h"

#include <QTableView>

#include <cstdio>

using namespace busmason;

BUSMASON_TOUR_STEP(85, "network check") {
    persistence::LoadResult loaded =
        persistence::loadProject(tour.demoProject(), tour.context.installFolder() / "eds");
    if (!loaded.session) {
        std::fprintf(stderr, "screenshots: the demo project does not load\n");
        return;
    }
    editor::NetworkSession& session = *loaded.session;
    // The demo as a user might leave it: a bit rate too slow for its cycle and node guarding
    // without a guard time, beside the demo's own finding.
    session.setParameter(editor::ParameterField::BaudRate, "Baud10k");
    session.setParameter(editor::ParameterField::CycleTime, "10");
    session.setParameter(editor::ParameterField::GuardTime, "0");
    app::NetworkCheckWindow window(tour.context);
    window.prepare(session);
    tour.save(window, "check.png");
    window.hide();
}
