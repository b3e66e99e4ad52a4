#pragma once
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// A modal question with one text field. accept gives the answer to close with, or none to stay
// open; the answer arrives after the dialog has closed, and not at all once parent is gone.
void askText(QWidget *parent, const QString &title, const QString &label, const QString &initial,
             const QString &cancelText, const QString &confirmText,
             std::function<std::optional<QString>(const QString &)> accept,
             std::function<void(QString)> onAnswer, Qt::InputMethodHints hints = Qt::ImhNone);
