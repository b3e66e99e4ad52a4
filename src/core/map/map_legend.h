#pragma once
#include <QFrame>
#include <QString>

class QColor;
class QGridLayout;
class QLabel;

// The card a map shows over its top-left corner: "Legende" in bold, then one line per entry, a
// small filled icon before its text. The map places it with MapView::addOverlay.
class MapLegend : public QFrame
{
public:
    explicit MapLegend(QWidget *parent = nullptr);

    // A new line; gives back its text label, which the map fills.
    QLabel *addLine(const QString &icon, const QColor &color);
    // Hides or shows a line (its icon with it).
    void setLineVisible(QLabel *line, bool visible);

private:
    QGridLayout *m_grid;
};
