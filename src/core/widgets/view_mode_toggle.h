#pragma once
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

// A row of segments of which exactly one is chosen (such as "Liste" and "Karte"); choosing one
// emits its index. Each segment is a checkable chip; the chosen one shows a tick.
class ViewModeToggle : public QWidget
{
    Q_OBJECT
public:
    // One segment per label; the first is chosen.
    explicit ViewModeToggle(const QStringList &labels, QWidget *parent = nullptr);

    int current() const;
    void setCurrent(int index);
    QPushButton *segment(int index) const;

Q_SIGNALS:
    void chosen(int index);

private:
    QButtonGroup *m_group;
};
