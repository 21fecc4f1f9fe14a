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
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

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

TEST(AccessibleNames, TheWalkFindsControlsWithoutOneOnEveryPage) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    auto* first = new QWidget;
    auto* firstLayout = new QVBoxLayout(first);
    auto* named = new QLineEdit(first);
    named->setAccessibleName("Cycle time");
    firstLayout->addWidget(named);
    firstLayout->addWidget(new QSpinBox(first)); // its text box is part of it
    auto* second = new QWidget;
    auto* secondLayout = new QVBoxLayout(second);
    auto* table = new QTableView(second); // its headers and corner button are part of it
    table->setObjectName("grid");
    secondLayout->addWidget(table);
    auto* button = new QPushButton(second);
    button->setObjectName("iconOnly");
    secondLayout->addWidget(button);
    tabs->addTab(first, "First");
    tabs->addTab(second, "Second");
    window.show();
    EXPECT_EQ(test::unnamedControlsOnEveryPage(window),
              QStringList({"QSpinBox", "Second: grid", "Second: iconOnly"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
}

} // namespace
} // namespace busmason::app
