#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The error face of a screen: an error icon, the message and "Erneut versuchen". A record-server
// failure shows as its status and the server's message (pb::errorText), never as the raw dump.
class ErrorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorPanel(const QString &message = {}, std::function<void()> onRetry = {},
                        QWidget *parent = nullptr);

    void setMessage(const QString &message);
    // The text shown.
    QString message() const;
    void setOnRetry(std::function<void()> onRetry) { m_onRetry = std::move(onRetry); }
    QPushButton *retryButton() const { return m_retry; }

private:
    QLabel *m_message;
    QPushButton *m_retry;
    std::function<void()> m_onRetry;
};
