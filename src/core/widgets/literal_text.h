#pragma once
#include <QString>

// Buttons, check boxes, tabs, menu entries and labels with a buddy read a single "&" as the mark
// of a keyboard mnemonic: they hide it and grab Alt and the next character ("Speichern & Angebot"
// is drawn "Speichern  Angebot" and takes Alt+Space). The program uses no mnemonics, so a text for
// such a widget goes through here and is drawn as written.
QString withoutMnemonic(const QString &text);
