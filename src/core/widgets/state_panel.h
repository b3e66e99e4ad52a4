#pragma once
#include <QStackedWidget>
#include <functional>

class LoadingPanel;
class ErrorPanel;
class EmptyPanel;

// The four faces of a screen in one place: loading, content, empty, error (with "Erneut versuchen").
class StatePanel : public QStackedWidget
{
    Q_OBJECT
public:
    enum class Face { Loading, Content, Empty, Error };

    explicit StatePanel(QWidget *content = nullptr, QWidget *parent = nullptr);

    // Replaces the content face (the panel owns it from now on; the previous one is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setOnRetry(std::function<void()> onRetry);

    void showLoading();
    void showContent();
    void showEmpty(const QString &icon, const QString &text);
    void showError(const QString &message);

    Face face() const;
    ErrorPanel *errorPanel() const { return m_error; }
    EmptyPanel *emptyPanel() const { return m_empty; }

private:
    LoadingPanel *m_loading;
    ErrorPanel *m_error;
    EmptyPanel *m_empty;
    QWidget *m_content;
};
