#include "app/check/network_check_window.h"
#include "app/editor/network_editor_window.h"
#include "app/support/test_context.h"

#include "core/editor/network_session.h"
#include "core/eds/eds_parser.h"
#include "core/translation/keys.h"

#include <QAbstractItemModelTester>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace busmason::app {
namespace {

namespace fs = std::filesystem;
namespace tk = translation;

/// The check's I/O device (bit rates 125, 250, 500 and 1000 kbit/s) at address.
std::unique_ptr<model::node> ioDevice(int address) {
    auto read = eds::readEdsFile(test::testData("check/check_io.eds"), "check_io.eds", address);
    EXPECT_TRUE(read.node);
    return std::move(read.node);
}

/// A node configuration window that records what it was asked to open and runs a change of
/// the test's on the session, as the user would in the real window.
class RecordingConfigurator : public NodeConfigurator {
public:
    struct Opened {
        QWidget* parent;
        int address;
        QString caption;
    };
    std::vector<Opened> opened;
    std::function<void(editor::NetworkSession&, int)> change;

    void configureNode(QWidget* parent, editor::NetworkSession& session, int address,
                       const QString& caption) override {
        opened.push_back({parent, address, caption});
        if (change) {
            change(session, address);
        }
    }
};

/// Nodes 3 and 5 of the I/O device on a bus at bitRate.
class NetworkCheckWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.insertNode(ioDevice(3), 3);
        session.insertNode(ioDevice(5), 5);
        t.context.windows().nodeConfig = &configurator;
        tester = std::make_unique<QAbstractItemModelTester>(
            table()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QTableView* table() { return window.findChild<QTableView*>("StringGrid1"); }
    QString label(const char* name) { return window.findChild<QLabel*>(name)->text(); }
    QString cell(int row, int column) {
        return table()->model()->index(row, column).data().toString();
    }
    /// (code, node) of every row.
    std::vector<std::pair<QString, QString>> rows() {
        std::vector<std::pair<QString, QString>> out;
        for (int row = 0; row < table()->model()->rowCount(); ++row) {
            out.emplace_back(cell(row, 1), cell(row, 2));
        }
        return out;
    }
    void open() {
        window.prepare(session);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void doubleClickRow(int row) {
        const QRect cellRect = table()->visualRect(table()->model()->index(row, 4));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
    }

    test::TestContext t;
    editor::NetworkSession session{t.dir / "plant", "plant"};
    RecordingConfigurator configurator;
    NetworkCheckWindow window{t.context};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(NetworkCheckWindowTest, ListsTheFindingsWithTheirSeverityCodeAndNode) {
    struct Case {
        const char* bitRate;
        std::vector<std::pair<QString, QString>> rows;
        const char* summary;
    } cases[] = {
        {"Baud800k",
         {{"BM102", "3"}, {"BM102", "5"}},
         "Network check \u2013 errors: 2, warnings: 0, notes: 0"},
        {"Baud500k", {}, "Network check \u2013 errors: 0, warnings: 0, notes: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitRate);
        session.setParameter(editor::ParameterField::BaudRate, c.bitRate);
        open();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(label("Label1"), QString::fromUtf8(c.summary));
        EXPECT_TRUE(label("Label2").startsWith("Bus load of one cycle: "))
            << label("Label2").toStdString();
        for (int row = 0; row < static_cast<int>(c.rows.size()); ++row) {
            const QModelIndex severity = table()->model()->index(row, 0);
            EXPECT_EQ(severity.data().toString(), "Error");
            EXPECT_FALSE(severity.data(Qt::DecorationRole).value<QIcon>().isNull());
            EXPECT_TRUE(cell(row, 4).contains("bit rate")) << cell(row, 4).toStdString();
            // The current finding shows whole below the one-line rows.
            table()->setCurrentIndex(table()->model()->index(row, 0));
            EXPECT_EQ(label("Label3"), "Error, BM102, Node " + cell(row, 2) + ": " + cell(row, 4));
        }
        if (c.rows.empty()) {
            EXPECT_EQ(label("Label3"), "");
        }
    }
    QStringList headers;
    for (int column = 0; column < table()->model()->columnCount(); ++column) {
        headers << table()->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, QStringList({"Severity", "Code", "Node", "Object", "Message"}));
    EXPECT_EQ(window.objectName(), "TForm18");
    EXPECT_EQ(window.windowTitle(), t.tr(tk::kVerificaRete));
}

TEST_F(NetworkCheckWindowTest, UnknownBusLoadIsSaidSo) {
    // The controller takes no cycle time of 0 ms, so the load of a cycle has no meaning.
    session.setParameter(editor::ParameterField::CycleTime, "0");
    open();
    EXPECT_FALSE(window.result().busLoad);
    EXPECT_EQ(label("Label2"), t.tr(tk::kCaricoBusIgnoto));
}

TEST_F(NetworkCheckWindowTest, OpeningAFindingConfiguresItsNodeAndChecksAgain) {
    const QString caption5 = QString::fromStdString(session.list()[1].caption);
    const QString caption3 = QString::fromStdString(session.list()[0].caption);
    session.setParameter(editor::ParameterField::BaudRate, "Baud800k");
    open();
    ASSERT_EQ(rows().size(), 2u);

    // Double-click on node 5's finding; the node configuration changes nothing.
    doubleClickRow(1);
    ASSERT_EQ(configurator.opened.size(), 1u);
    EXPECT_EQ(configurator.opened[0].address, 5);
    EXPECT_EQ(configurator.opened[0].caption, caption5);
    EXPECT_EQ(configurator.opened[0].parent, &window);
    EXPECT_TRUE(window.isVisible());

    // Enter on node 3's finding; what the configuration changed shows at once.
    configurator.change = [](editor::NetworkSession& s, int) {
        s.setParameter(editor::ParameterField::BaudRate, "Baud500k");
    };
    table()->setFocus();
    table()->setCurrentIndex(table()->model()->index(0, 0));
    QTest::keyClick(table(), Qt::Key_Return);
    ASSERT_EQ(configurator.opened.size(), 2u);
    EXPECT_EQ(configurator.opened[1].address, 3);
    EXPECT_EQ(configurator.opened[1].caption, caption3);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(window.isVisible()) << "Enter on the table must not close the window";

    // With no finding left, Enter opens nothing.
    QTest::keyClick(table(), Qt::Key_Return);
    EXPECT_EQ(configurator.opened.size(), 2u);
}

TEST_F(NetworkCheckWindowTest, ChecksAgainOnRequestAndClosesWithEscape) {
    open();
    EXPECT_TRUE(rows().empty());
    // A change made elsewhere while the window is open shows after "check again" (or F5).
    session.setParameter(editor::ParameterField::BaudRate, "Baud800k");
    auto* again = window.findChild<QPushButton*>("Button1");
    EXPECT_EQ(again->text(), t.tr(tk::kVerificaDiNuovo));
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_EQ(rows().size(), 2u);
    session.setParameter(editor::ParameterField::BaudRate, "Baud500k");
    QTest::keyClick(&window, Qt::Key_F5);
    // A shortcut presses its button visibly, so the click comes a moment later.
    EXPECT_TRUE(test::waitUntil([&] { return rows().empty(); }, std::chrono::seconds(2)));

    EXPECT_EQ(test::unnamedControls(window), QStringList());
    QTest::keyClick(table(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // The size and place are remembered under the window's name.
    EXPECT_TRUE(t.settings.read("window/TForm18").has_value());
}

TEST_F(NetworkCheckWindowTest, TheFindingsAreTableCellsToAssistiveTechnology) {
    session.setParameter(editor::ParameterField::BaudRate, "Baud800k");
    open();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(table());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->text(QAccessible::Name), t.tr(tk::kVerificaRete));
    QAccessibleTableInterface* cells = grid->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->columnCount(), 5);
    QAccessibleInterface* code = cells->cellAt(1, 1);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->text(QAccessible::Name), "BM102");
    EXPECT_EQ(cells->columnDescription(2), "Node");
}

/// The editor's check command and build command on a new project holding the two nodes.
class EditorCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(t.dir / "ws" / "plant");
        t.context.state().edsFolder = toText(test::installData("eds"));
        ASSERT_TRUE(editor.openOn(toText(t.dir / "ws"), "plant", true));
        editor.session()->insertNode(ioDevice(3), 3);
        editor.session()->insertNode(ioDevice(5), 5);
        t.context.windows().check = &window;
        t.context.windows().nodeConfig = &configurator;
    }

    test::TestContext t;
    RecordingConfigurator configurator;
    NetworkCheckWindow window{t.context};
    NetworkEditorWindow editor{t.context};
};

TEST_F(EditorCheckTest, TheBuildMessageCountsTheFindings) {
    struct Case {
        const char* bitRate;
        const char* counts;
        Dialogs::Icon icon;
    } cases[] = {
        {"Baud800k", "errors: 2, warnings: 0, notes: 0", Dialogs::Icon::Warning},
        {"Baud250k", "errors: 0, warnings: 0, notes: 0", Dialogs::Icon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitRate);
        editor.session()->setParameter(editor::ParameterField::BaudRate, c.bitRate);
        t.dialogs.shown.clear();
        editor.findChild<QAction*>("Download1")->trigger();
        ASSERT_EQ(t.dialogs.shown.size(), 1u);
        const QString text = t.dialogs.shown[0].text;
        EXPECT_TRUE(text.startsWith(t.tr(tk::kFileVariabiliCreato))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.counts)) << text.toStdString();
        EXPECT_EQ(t.dialogs.shown[0].icon, c.icon);
        // The build still writes the files.
        EXPECT_TRUE(fs::exists(t.dir / "ws" / "plant" / "network0.cmg"));
    }
}

TEST_F(EditorCheckTest, TheToolsItemShowsTheCheckOfTheOpenProject) {
    editor.session()->setParameter(editor::ParameterField::BaudRate, "Baud800k");
    std::vector<std::pair<QString, QString>> listed;
    t.dialogs.scripts.push_back([&](QDialog& dialog) {
        auto* table = dialog.findChild<QTableView*>("StringGrid1");
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            listed.emplace_back(table->model()->index(row, 1).data().toString(),
                                table->model()->index(row, 2).data().toString());
        }
        // Opening a finding from the window reaches the node configuration of the project.
        window.openFinding(1);
        return int(QDialog::Rejected);
    });
    editor.findChild<QAction*>("CheckNetwork1")->trigger();
    EXPECT_EQ(t.dialogs.execed, std::vector<QString>({"TForm18"}));
    EXPECT_EQ(listed, (std::vector<std::pair<QString, QString>>{{"BM102", "3"}, {"BM102", "5"}}));
    ASSERT_EQ(configurator.opened.size(), 1u);
    EXPECT_EQ(configurator.opened[0].address, 5);
}

} // namespace
} // namespace busmason::app
