#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QDate;
class QFrame;
class QLabel;
class QVBoxLayout;
class TapFrame;

// The pieces the wizard's steps are built from.
namespace offersteps
{

QString day(const QDate &date);
QString euros(double amount);
QLabel *wrapped(const QString &text, const char *style = nullptr, bool muted = false);
QLabel *iconLabel(const QString &icon, const QColor &color, int size = 24);
// Empties a column of the widgets and rows it holds.
void clearColumn(QVBoxLayout *column);
// A tappable card: icon, title, lines under it and a trailing icon.
TapFrame *recordCard(const QString &icon, const QString &title, const QStringList &lines,
                     const QString &trailing, std::function<void()> onTap);
QFrame *emptyCard(const QString &text);
// A column with the steps' margins on a new widget.
QVBoxLayout *stepColumn(QWidget *step);

} // namespace offersteps
