/*
 * Builds the legend card as a grid of two columns, the symbol on the left and its text on the
 * right, under a title that spans both. Callers keep the text label from addLine() and use it as
 * the handle for setLineVisible(). legendDot() stands apart and paints a round symbol.
 */
#include "core/map/map_legend.h"

#include "core/theme/icons.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

MapLegend::MapLegend(QWidget *parent) : QFrame(parent)
{
    setProperty("card", true);
    setAccessibleName(u"Legende"_s);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_grid->setHorizontalSpacing(8);
    auto *title = new QLabel(u"Legende"_s);
    title->setProperty("bold", true);
    m_grid->addWidget(title, 0, 0, 1, 2);
}

QLabel *MapLegend::addLine(const QString &icon, const QColor &color)
{
    // The title takes row 0, so rowCount() is 1 at first and the first entry lands in row 1.
    const int row = m_grid->rowCount();
    auto *symbol = new QLabel;
    symbol->setPixmap(Icons::pixmap(icon, color, 18, IconStyle::Filled));
    auto *text = new QLabel;
    m_grid->addWidget(symbol, row, 0);
    m_grid->addWidget(text, row, 1);
    return text;
}

void MapLegend::setLineVisible(QLabel *line, bool visible)
{
    // Callers hold just the text label, so its row is looked up to find the symbol in column 0. A
    // label that is not in this grid is ignored.
    const int index = m_grid->indexOf(line);
    if (index < 0)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    m_grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    if (QLayoutItem *symbol = m_grid->itemAtPosition(row, 0); symbol && symbol->widget())
        symbol->widget()->setVisible(visible);
    line->setVisible(visible);
}

QPixmap legendDot(const QColor &color, int side, const QString &text, const QString &icon)
{
    // The pixmap holds device pixels but is painted in logical ones: side 18 at ratio 2 gives 36 x
    // 36 pixels.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap dot(QSize(side, side) * ratio);
    dot.setDevicePixelRatio(ratio);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, side, side));
    if (!icon.isEmpty())
        painter.drawPixmap(2, 2, Icons::pixmap(icon, Qt::white, side - 4, IconStyle::Filled, ratio));
    if (!text.isEmpty()) {
        QFont font = painter.font();
        // Five eighths of the side, at least 8 pixels: side 16 gives 10, side 12 would give 7 and
        // gets 8.
        font.setPixelSize(qMax(8, side * 5 / 8));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, text);
    }
    return dot;
}
