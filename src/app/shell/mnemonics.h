#pragma once

#include <QString>
#include <QStringList>

class QMenuBar;

namespace busmason::app {

/// texts with an Alt letter each: the first letter or digit of a text that no earlier text of the
/// list took, marked with "&". A text that already has one keeps it; a literal "&" is doubled;
/// a text whose every letter is taken gets none.
QStringList withMnemonics(const QStringList& texts);

/// Gives the menus of bar, and the items of each menu (each list apart), their Alt letters, so
/// that the whole menu bar works from the keyboard in every language.
void addMnemonics(QMenuBar& bar);

} // namespace busmason::app
