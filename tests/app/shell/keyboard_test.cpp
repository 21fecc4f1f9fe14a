#include "app/options/folder_chooser.h"
#include "app/options/options_window.h"
#include "app/shell/mnemonics.h"
#include "app/shell/start_window.h"
#include "app/shell/startup.h"
#include "app/support/test_context.h"

#include "app/shell/shell_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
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

TEST(Keyboard, MnemonicsTakeTheFirstFreeLetterOfEachText) {
    struct Case {
        QStringList texts;
        QStringList marked;
    } cases[] = {
        {{"File", "Tools", "Help"}, {"&File", "&Tools", "&Help"}},
        {{"Save", "Send", "Stop", "Seal"}, {"&Save", "S&end", "S&top", "Se&al"}},
        {{"Options", "&Open"}, {"O&ptions", "&Open"}},    // a text's own letter stays its own
        {{"I/O & more", "..."}, {"&I/O && more", "..."}}, // nothing to mark in "..."
        {{"ab", "ba", "ab"}, {"&ab", "&ba", "ab"}},       // every letter taken
        {{"Ábaco", "abc"}, {"&Ábaco", "&abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join('|').toStdString());
        EXPECT_EQ(withMnemonics(c.texts), c.marked);
    }
}

/// The Alt letters of actions (separators left out); empty for a text without one.
QStringList altLetters(const QList<QAction*>& actions) {
    QStringList letters;
    for (const QAction* action : actions) {
        if (!action->isSeparator()) {
            letters << QKeySequence::mnemonic(action->text()).toString();
        }
    }
    return letters;
}

TEST(Keyboard, EveryMenuOfTheProgramHasAltLettersInEveryLanguage) {
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        test::ShellFixture f;
        f.settings.write(setting::kLang, QString::number(language));
        Program program(f.settings, f.dialogs, f.sources());
        auto* editor = dynamic_cast<QWidget*>(program.context().windows().editor);
        ASSERT_NE(editor, nullptr);
        for (QWidget* window : {static_cast<QWidget*>(&program.startWindow()), editor}) {
            SCOPED_TRACE(window->objectName().toStdString());
            auto* bar = window->findChild<QMenuBar*>();
            ASSERT_NE(bar, nullptr);
            std::vector<QList<QAction*>> lists = {bar->actions()};
            for (QAction* action : bar->actions()) {
                ASSERT_NE(action->menu(), nullptr);
                lists.push_back(action->menu()->actions());
            }
            for (const QList<QAction*>& list : lists) {
                const QStringList letters = altLetters(list);
                EXPECT_FALSE(letters.contains(QString())) << letters.join(' ').toStdString();
                EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
                    << letters.join(' ').toStdString();
            }
        }
    }
}

} // namespace
} // namespace busmason::app
