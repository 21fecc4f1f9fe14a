#include "app/check/network_check_window.h"
#include "app/coupler/coupler_window.h"
#include "app/coupler/terminal_settings_window.h"
#include "app/editor/network_editor_window.h"
#include "app/nodeconfig/node_config_window.h"
#include "app/options/folder_chooser.h"
#include "app/options/options_window.h"
#include "app/shell/start_window.h"
#include "app/shell/startup.h"
#include "app/support/test_context.h"
#include "app/transfer/transfer_window.h"

#include "app/shell/shell_test_support.h"

#include "core/editor/network_session.h"

#include <QAccessibleTableInterface>
#include <QDialog>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <set>

namespace busmason::app {
namespace {

namespace fs = std::filesystem;

/// The visible item views of window holding rows whose first cell an assistive tool cannot
/// reach as a table cell.
QStringList viewsWithoutCells(QWidget& window) {
    QStringList out;
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(&window) || !view->model() || view->model()->rowCount() == 0 ||
            qobject_cast<QHeaderView*>(view)) {
            continue;
        }
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface* cells = a ? a->tableInterface() : nullptr;
        if (!cells || cells->rowCount() == 0 || !cells->cellAt(0, 0)) {
            out << view->objectName();
        }
    }
    return out;
}

/// The windows of the running program with the demo project open, each filled as the editor
/// fills it before opening it, walked page by page for controls a screen reader cannot name.
/// Windows created at start-up that the walk does not know how to fill are walked as they are,
/// so a new window is covered from the day it is created.
TEST(AccessibleNames, EveryControlOfEveryWindowHasOne) {
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        test::ShellFixture f;
        f.settings.write(setting::kLang, QString::number(language));
        fs::copy(test::sourceDir("data/demo"), f.dir / "ws", fs::copy_options::recursive);
        Program program(f.settings, f.dialogs, f.sources());
        AppContext& context = program.context();
        StartWindow& start = program.startWindow();

        std::set<QWidget*> walked;
        const auto walk = [&](QWidget& window, const char* state) {
            SCOPED_TRACE(window.objectName().toStdString() + " " + state);
            window.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(test::unnamedControlsOnEveryPage(window), QStringList());
            EXPECT_EQ(viewsWithoutCells(window), QStringList());
            window.hide();
            walked.insert(&window);
        };

        walk(start, "opening");
        auto* editor = dynamic_cast<NetworkEditorWindow*>(context.windows().editor);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->openOn(test::qtext(f.dir / "ws" / "plant1"), "plant1", false));
        editor::NetworkSession& session = *editor->session();
        walk(*editor, "with the demo project");

        auto* nodeConfig = dynamic_cast<NodeConfigWindow*>(context.windows().nodeConfig);
        ASSERT_NE(nodeConfig, nullptr);
        for (const editor::NetworkListEntry& entry : session.list()) {
            nodeConfig->prepare(session, entry.address, QString::fromStdString(entry.caption));
            walk(*nodeConfig, entry.caption.c_str());
        }

        auto* coupler = dynamic_cast<CouplerWindow*>(context.windows().coupler);
        ASSERT_NE(coupler, nullptr);
        coupler->prepare(session, 1);
        walk(*coupler, "on the demo's coupler");
        auto* settings = start.findChild<TerminalSettingsWindow*>();
        ASSERT_NE(settings, nullptr);
        for (const model::terminal& t : session.coupler(1).row()) {
            settings->prepare(t);
            walk(*settings, ("terminal type " + std::to_string(t.ID)).c_str());
        }
        coupler->closeConfiguration();

        auto* transfer = dynamic_cast<TransferWindow*>(context.windows().transfer);
        ASSERT_NE(transfer, nullptr);
        transfer->prepare(session);
        walk(*transfer, "prepared");

        auto* check = dynamic_cast<NetworkCheckWindow*>(context.windows().check);
        ASSERT_NE(check, nullptr);
        check->prepare(session);
        walk(*check, "on the demo project");

        for (QDialog* window : start.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
            if (!walked.count(window)) {
                walk(*window, "as created");
            }
        }
        EXPECT_GE(walked.size(), 9u) << "a window of the program was not reached";
    }
}

} // namespace
} // namespace busmason::app
