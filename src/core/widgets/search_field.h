#pragma once
#include <QLineEdit>

class QAction;

// A search input: a search icon before the text and, while there is text, a clear button after
// it. Every change of the text is emitted at once.
class SearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchField(const QString &hint, QWidget *parent = nullptr);

    QAction *clearAction() const { return m_clear; }

Q_SIGNALS:
    void queryChanged(const QString &query);

private:
    QAction *m_clear;
};
