#pragma once

#include "app/shell/app_context.h"
#include "app/shell/settings_store.h"
#include "app/support/scripted_dialogs.h"
#include "support/test_support.h"

#include "core/translation/translation_table.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <chrono>
#include <functional>
#include <ostream>
#include <stdexcept>

/// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace busmason::test {

/// The program's services for one window test: the bundled translation table in a language,
/// a settings file of its own, scripted dialogs, the bundled installation as template folder.
struct TestContext {
    explicit TestContext(int language = 0)
        : settings(QString::fromStdString((dir / "settings.ini").string())),
          context(loadTable(language), language, settings, dialogs, installData()) {
        context.state().templateFolder = app::toText(installData());
    }

    static translation::TranslationTable loadTable(int language) {
        translation::TranslationLoad load =
            translation::loadTranslationTable(installData("traduzioni.txt"), language);
        if (!load.diagnostics.empty()) {
            throw std::runtime_error("the bundled translation table does not load");
        }
        return std::move(load.table);
    }

    QString tr(std::string_view key) const { return context.tr(key); }

    TempDir dir;
    app::SettingsStore settings;
    ScriptedDialogs dialogs;
    app::AppContext context;
};

/// Lets events run until done() holds; false when it did not within timeout.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

/// The objectNames (or class names) of the visible controls of window that have no accessible
/// name: buttons, text boxes, spin boxes, sliders, selectors, lists, trees, tables and progress
/// bars. The parts a control is made of (the text box of a spin box or of an editable selector,
/// the headers, corner button and scroll bars of a view, the scroll buttons of a tab bar) are
/// announced with it and are not counted; a cell editor, inside the view's viewport, is.
inline QStringList unnamedControls(QWidget& window) {
    QStringList unnamed;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QProgressBar*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w));
        QWidget* parent = w->parentWidget();
        const bool part =
            qobject_cast<QLineEdit*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
            qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractItemView*>(parent) ||
            qobject_cast<QTabBar*>(parent) || w->objectName().startsWith("qt_");
        if (!control || part || !w->isVisibleTo(&window)) {
            continue;
        }
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed << (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
        }
    }
    return unnamed;
}

/// unnamedControls of window with each page of each of its tab widgets shown in turn, as
/// "page caption: control"; the tab widgets are left on the page they showed.
inline QStringList unnamedControlsOnEveryPage(QWidget& window) {
    QStringList unnamed = unnamedControls(window);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(&window)) {
            continue;
        }
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            for (const QString& name : unnamedControls(window)) {
                const QString entry = tabs->tabText(page) + ": " + name;
                if (!unnamed.contains(name) && !unnamed.contains(entry)) {
                    unnamed << entry;
                }
            }
        }
        tabs->setCurrentIndex(shown);
    }
    return unnamed;
}

} // namespace busmason::test
