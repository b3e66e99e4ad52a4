#pragma once
#include <QWidget>

class QLabel;

// A labelled value on a detail page: a small muted icon, the label small and muted, the value in
// large type under it; long values wrap.
class SiteInfoRow : public QWidget
{
    Q_OBJECT
public:
    SiteInfoRow(const QString &icon, const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;

private:
    QLabel *m_label;
    QLabel *m_value;
};

// A small rounded chip with an icon before its text.
class SiteIconChip : public QWidget
{
    Q_OBJECT
public:
    SiteIconChip(const QString &icon, const QString &text, const QColor &background, const QColor &foreground,
                 QWidget *parent = nullptr);

    QString text() const;
    QColor background() const { return m_background; }
    QColor foreground() const { return m_foreground; }

private:
    QLabel *m_text;
    QColor m_background, m_foreground;
};
