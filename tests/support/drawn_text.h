#pragma once
// What a widget puts on the screen as text: its painting is recorded, not its stored strings, so a
// "&" taken as a mnemonic or an amount cut to "…" shows as the user sees it.
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport
{

struct DrawnText {
    QString text;
    QRectF box; // in the widget's coordinates
    QFont font;
};

// Every run of text the widget and its children draw when painted, in painting order.
QList<DrawnText> drawnTextRuns(QWidget *widget);
// The runs' texts only.
QStringList drawnTexts(QWidget *widget);

// The text Qt shows for a button, tab or menu text: "&&" is "&", a single "&" marks a mnemonic
// and is not drawn.
QString shownMnemonicText(const QString &text);

} // namespace testsupport
