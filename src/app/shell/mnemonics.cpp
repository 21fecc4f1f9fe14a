#include "app/shell/mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <set>

namespace busmason::app {

namespace {

/// The position of the Alt letter of text (a letter or digit after a single "&"), or -1.
qsizetype mnemonicAt(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1].isLetterOrNumber()) {
                return i + 1;
            }
            if (text[i + 1] == '&') {
                ++i; // "&&" is a literal "&"
            }
        }
    }
    return -1;
}

void addMnemonics(const QList<QAction*>& actions) {
    QStringList texts;
    QList<QAction*> marked;
    for (QAction* action : actions) {
        if (!action->isSeparator() && !action->text().isEmpty()) {
            texts << action->text();
            marked << action;
        }
    }
    const QStringList withLetters = withMnemonics(texts);
    for (qsizetype i = 0; i < marked.size(); ++i) {
        marked[i]->setText(withLetters[i]);
        if (QMenu* menu = marked[i]->menu()) {
            addMnemonics(menu->actions());
        }
    }
}

} // namespace

QStringList withMnemonics(const QStringList& texts) {
    std::set<QChar> taken;
    for (const QString& text : texts) {
        if (const qsizetype at = mnemonicAt(text); at >= 0) {
            taken.insert(text[at].toLower());
        }
    }
    QStringList out;
    for (const QString& text : texts) {
        if (mnemonicAt(text) >= 0) {
            out << text;
            continue;
        }
        QString marked = text;
        marked.replace('&', "&&");
        for (qsizetype i = 0; i < marked.size(); ++i) {
            const QChar c = marked[i];
            if (c.isLetterOrNumber() && !taken.count(c.toLower())) {
                taken.insert(c.toLower());
                marked.insert(i, '&');
                break;
            }
        }
        out << marked;
    }
    return out;
}

void addMnemonics(QMenuBar& bar) {
    addMnemonics(bar.actions());
}

} // namespace busmason::app
