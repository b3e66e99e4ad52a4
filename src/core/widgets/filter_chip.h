#pragma once
#include <QColor>
#include <QLabel>
#include <QPushButton>

// A checkable chip that turns a filter on and off; checked it shows a tick before its text.
// Space, Return and Enter, and a screen reader's press or toggle, act as a click.
class FilterChip : public QPushButton
{
    Q_OBJECT
public:
    explicit FilterChip(const QString &text, QWidget *parent = nullptr);

    // Checked, the chip shows this status tint (one of StatusTints) with the scheme's onSurface text
    // on it instead of the theme's colour; invalid: the theme's again.
    void setSelectedColor(const QColor &color);
    QColor selectedColor() const { return m_selected; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showCheck(bool checked);
    QColor m_selected;
};

// A plain outlined label chip.
class LabelChip : public QLabel
{
    Q_OBJECT
public:
    explicit LabelChip(const QString &text, QWidget *parent = nullptr);
};

// A filled chip in a status colour (the text colour is the status colour, the fill a light tint
// of it, unless both are given).
class StatusChip : public QLabel
{
    Q_OBJECT
public:
    StatusChip(const QString &text, const QColor &color, QWidget *parent = nullptr);
    StatusChip(const QString &text, const QColor &background, const QColor &foreground,
               QWidget *parent = nullptr);

    void setColors(const QColor &background, const QColor &foreground);
    QColor background() const { return m_background; }
    QColor foreground() const { return m_foreground; }

private:
    QColor m_background, m_foreground;
};
