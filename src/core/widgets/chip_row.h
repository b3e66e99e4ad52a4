#pragma once
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;

// A row of chips that wraps onto further lines when it runs out of width.
class ChipRow : public QWidget
{
    Q_OBJECT
public:
    explicit ChipRow(QWidget *parent = nullptr);

    // Takes the chip into the row.
    void addChip(QWidget *chip);
    void clear();
    QList<QWidget *> chips() const;
};

// One line of chips that scrolls sideways when it runs out of width; the keyboard's focus
// scrolls a chip into view.
class ChipLine : public QScrollArea
{
    Q_OBJECT
public:
    explicit ChipLine(QWidget *parent = nullptr);

    // Takes the chip into the line, after the chips before it.
    void addChip(QWidget *chip);

private:
    QHBoxLayout *m_line;
    int m_chipHeight = 0;
};

// Lays its items out left to right, line after line.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};
