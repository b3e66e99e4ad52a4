#pragma once
// The frame every record form page shares.
#include <QString>

class BusyButton;
class Form;
class QVBoxLayout;
class QWidget;
class Router;

// The page's column without margins, topped by the app bar with the title and a back action that
// leaves the page; the title is also the page's accessible name.
QVBoxLayout *addFormPageBar(QWidget *page, const QString &title, Router &router);
// The form in a scrolling area, confined by NarrowBody, taking the rest of the column.
void addScrollingForm(QVBoxLayout *column, QWidget *form);
// The filled "Speichern" at the end of the form's column, a little apart from the last field.
BusyButton *addSaveButton(Form *form);
// The button at full width in a bar fixed under the scrolling form, below a shadow that the bar
// casts over the form's end; the form scrolls behind it. Returns the bar.
QWidget *addFixedFormButton(QVBoxLayout *column, QWidget *button);
