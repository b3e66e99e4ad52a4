#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QPushButton;

// A row of joined segments of which exactly one is selected: a choice between a few views.
class SegmentedButton : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedButton(QWidget *parent = nullptr);

    // A segment with a leading icon; the first one added is selected.
    QPushButton *addSegment(const QString &icon, const QString &text);
    int selected() const;
    void setSelected(int index);
    QList<QPushButton *> segments() const { return m_segments; }

Q_SIGNALS:
    // Only when the user or setSelected chose another segment.
    void selectedChanged(int index);

private:
    QButtonGroup *m_group;
    QList<QPushButton *> m_segments;
};
