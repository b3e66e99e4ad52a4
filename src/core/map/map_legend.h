#pragma once
#include <QFrame>
#include <QPixmap>
#include <QString>

class QColor;
class QGridLayout;
class QLabel;

// A legend's round dot of side pixels in the colour, with a white number or symbol on it when
// given, as the markers it explains show them.
QPixmap legendDot(const QColor &color, int side, const QString &text = {}, const QString &icon = {});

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
