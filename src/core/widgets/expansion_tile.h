#pragma once
#include <QFrame>
#include <QString>

class QLabel;
class QVBoxLayout;
class TapFrame;

// A head line (title, optional subtitle, an arrow) that opens and closes the content below it.
// Closed at first; a click, Return, Enter or Space on the head toggles it.
class ExpansionTile : public QFrame
{
    Q_OBJECT
public:
    explicit ExpansionTile(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    // Where the content goes.
    QVBoxLayout *body() const { return m_bodyLayout; }
    QWidget *head() const;
    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    TapFrame *m_head;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_arrow;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    bool m_expanded = false;
};
