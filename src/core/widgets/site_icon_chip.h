#pragma once
#include <QColor>
#include <QWidget>

// A small rounded chip with an icon (if given) before its text, in colours of its own (a site's status
// colour is no theme role), so it paints itself.
class SiteIconChip : public QWidget
{
    Q_OBJECT
public:
    SiteIconChip(const QString &icon, const QString &text, const QColor &background, const QColor &foreground,
                 QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QColor background() const { return m_background; }
    QColor foreground() const { return m_foreground; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int iconRoom() const;
    QString m_icon, m_text;
    QColor m_background, m_foreground;
};
