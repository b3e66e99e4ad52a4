#pragma once
#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

// Said once above a form's choices when their read failed: the text and "Erneut versuchen".
// Hidden until shown; the form keeps its stored choices meanwhile.
class ListsFailedBanner : public QFrame
{
    Q_OBJECT
public:
    ListsFailedBanner(const QString &text, std::function<void()> onRetry, QWidget *parent = nullptr);

    QPushButton *retryButton() const { return m_retry; }
    QString text() const;
    // The failure changed (say, another error on a retry).
    void setText(const QString &text);

private:
    QLabel *m_label;
    QPushButton *m_retry;
};
