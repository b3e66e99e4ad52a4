#pragma once
// Small pieces the visit's steps are built from.
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace stepparts
{

QString money(double amount);
// A wrapped, selectable notice box.
QLabel *noticeLabel(const QString &text, bool error = false);
// Shows the text, or hides the label for an empty one.
void setNotice(QLabel *label, const QString &text);
// Shows or hides the widget only when that changes anything: showing a widget lays it out at the
// size it has then, which for a part of a step not yet on screen is not yet its own.
void showIf(QWidget *widget, bool shown);
QWidget *headingBlock(const QString &title, const QString &text);
// variant: "filled", "outlined" or "text"; the accessible name keeps the label's "&".
QPushButton *button(const QString &text, const QString &icon, const char *variant);
// The widget at the start of its own row, as wide as it wants.
QWidget *leftAligned(QWidget *widget);
// "Name · address"; a record without an address is shown by its name alone.
QString withAddress(const QString &name, const QString &address);

} // namespace stepparts
