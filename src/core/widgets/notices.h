#pragma once
#include <QString>
#include <QWidget>

enum class NoticeKind { Info, Error };

// Floating notices at the bottom of a top-level window. They belong to the window, not to the page
// that raised them, and are shown one after another, each for its own time.
class Notices
{
public:
    static void show(QWidget *anyWidgetInWindow, const QString &text, NoticeKind kind = NoticeKind::Info,
                     int ms = 4000);
    // The notice shown in that widget's window now (empty when none), and how many wait behind it.
    static QString currentText(QWidget *anyWidgetInWindow);
    static int pendingCount(QWidget *anyWidgetInWindow);
};

class QLabel;

// The floating bar itself (its look comes from the style sheet: inverse surface, error on error).
class NoticeBar : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeBar(QWidget *window);
    void setNotice(const QString &text, NoticeKind kind);
    QString text() const;
    void place();

private:
    QLabel *m_label;
};
