#pragma once
#include <QString>
#include <QWidget>

// Info: the default look (inverse surface), for confirmations and refusals alike. Success (green)
// and Error (the error colour) only where a screen asks for that colour.
enum class NoticeKind { Info, Success, Error };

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
    // The kind of the notice shown now (Info when none is).
    static NoticeKind currentKind(QWidget *anyWidgetInWindow);
};

class QLabel;

// The floating bar itself (its look comes from the style sheet, by kind).
class NoticeBar : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeBar(QWidget *window);
    void setNotice(const QString &text, NoticeKind kind);
    QString text() const;
    NoticeKind kind() const { return m_kind; }
    void place();

private:
    QLabel *m_label;
    NoticeKind m_kind = NoticeKind::Info;
};
