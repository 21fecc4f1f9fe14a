#include "app/options/folder_chooser.h"
#include "app/options/options_window.h"
#include "app/shell/start_window.h"
#include "app/shell/startup.h"
#include "app/support/test_context.h"

#include "app/shell/shell_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace busmason::app {
namespace {

TEST(Keyboard, EnterSavesTheOptionsPageShown) {
    test::ShellFixture f;
    Program program(f.settings, f.dialogs, f.sources());
    OptionsWindow& options = program.optionsWindow();
    options.show();
    auto* pages = options.findChild<QTabWidget*>("PageControl1");
    const auto button = [&](const char* name) { return options.findChild<QPushButton*>(name); };
    struct Case {
        int page;
        const char* defaultButton; // or null: Enter presses nothing
    } cases[] = {{1, "Button2"}, {2, nullptr}, {0, "Button3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        pages->setCurrentIndex(c.page);
        for (const char* name : {"Button3", "Button7", "Button2", "Button9", "Button10"}) {
            EXPECT_EQ(button(name)->isDefault(),
                      c.defaultButton && name == std::string(c.defaultButton))
                << name;
        }
    }
    // Enter in the EDS folder field does not open the folder chooser.
    auto* eds = options.findChild<QLineEdit*>("Edit5");
    eds->setFocus();
    f.dialogs.execed.clear();
    f.dialogs.shown.clear();
    QTest::keyClick(eds, Qt::Key_Return);
    EXPECT_TRUE(f.dialogs.execed.empty());
    options.hide();
}

TEST(Keyboard, EnterAfterTheProjectNameCreatesTheProject) {
    test::ShellFixture f;
    AppContext& context = f.makeContext(0);
    test::FakeEditor editor(context);
    context.windows().editor = &editor;
    FolderChooser chooser(context);
    StartWindow window(context);
    window.setFolderChooser(&chooser);
    window.show();
    const std::filesystem::path workspace = f.dir / "ws";
    std::filesystem::create_directories(workspace);

    test::click(window, "newProjectButton");
    f.dialogs.scripts.push_back(test::chooseFolder(test::qtext(workspace)));
    test::click(window, "workspaceButton");
    auto& name = test::child<QLineEdit>(window, "nameEdit");
    // Without a name Enter does nothing.
    QTest::keyClick(&name, Qt::Key_Return);
    EXPECT_TRUE(editor.opened.empty());
    QTest::keyClicks(&name, "plant1");
    QTest::keyClick(&name, Qt::Key_Return);
    ASSERT_EQ(editor.opened.size(), 1U);
    EXPECT_EQ(editor.opened[0].projectName, "plant1");
    EXPECT_TRUE(std::filesystem::is_directory(workspace / "plant1"));
}

} // namespace
} // namespace busmason::app
