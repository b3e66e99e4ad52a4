#pragma once
#include <QWidget>
#include <functional>

class ElidedLabel;
class QTabBar;
class QToolButton;
class QPushButton;
class QHBoxLayout;

// The top bar of a page: an optional back button, the title, icon actions at the end and an optional
// row of tabs below.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    explicit AppBar(const QString &title = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QSize minimumSizeHint() const override;

    // Shows the back button (tooltip "Zurück"); it calls onBack.
    void setBackAction(std::function<void()> onBack);
    QToolButton *backButton() const { return m_back; }

    // An icon action at the end of the bar; the tooltip is also its accessible name.
    QToolButton *addAction(const QString &icon, const QString &tooltip, std::function<void()> onTriggered);

    // A text button with a leading icon at the end of the bar (for an action that needs its words).
    QPushButton *addTextAction(const QString &icon, const QString &text, std::function<void()> onTriggered);

    // Any other widget at the end of the bar, after the actions added so far.
    void addWidget(QWidget *widget);

    // The tab row under the title, created on first use.
    QTabBar *tabBar();
    QTabBar *tabBarIfAny() const { return m_tabs; }

private:
    ElidedLabel *m_title;
    QToolButton *m_back;
    QHBoxLayout *m_row;
    QHBoxLayout *m_actions;
    QTabBar *m_tabs = nullptr;
};

// A 40 x 40 icon button in on-surface-variant with its tooltip as accessible name.
QToolButton *makeIconButton(const QString &icon, const QString &tooltip, QWidget *parent);
