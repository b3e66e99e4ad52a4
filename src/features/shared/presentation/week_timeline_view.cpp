/*
 * Paints a scrolling grid of days and rows, and sets it in a view with week arrows, a legend and a
 * state panel. setContent stores the data and prepare() works out bar rectangles and shortened
 * texts once; painting then copies cells from pixmaps that are drawn on first need and reused
 * while scrolling. A new font, style or palette goes through prepare(), a new pixel ratio only
 * through dropLooks(), which empties the pixmaps. The view does not step the window itself: arrows
 * and retry are signalled, and showGrid receives the window and rows to show.
 */
#include "features/shared/presentation/week_timeline_view.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/state_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace timeline;

namespace
{

// Fixed to German so that the weekday names match the other texts whatever the system language is;
// built once, on the first call.
const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// Multiplies the alpha the colour already has: 0.5 with a factor of 0.3 becomes 0.15.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

bool isWeekend(QDate day)
{
    return day.dayOfWeek() >= 6;
}

// A 16 x 12 swatch as the bars look, then the label.
QWidget *legendItem(const QString &text, const QColor &color)
{
    auto *item = new QWidget;
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The pixmap is sized in device pixels: at a ratio of 2 it is 32 by 24, and with the ratio set
    // it still takes 16 by 12 in the layout.
    QPixmap swatch(QSize(16, 12) * item->devicePixelRatioF());
    swatch.setDevicePixelRatio(item->devicePixelRatioF());
    swatch.fill(Qt::transparent);
    {
        // The inner block ends the painter before the label takes the pixmap.
        QPainter painter(&swatch);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(color, 0.6), 1));
        painter.setBrush(withAlpha(color, 0.3));
        // The half pixel inset puts the one pixel border on whole pixels, so it is not smeared
        // over two.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 11), 2, 2);
    }
    auto *box = new QLabel;
    box->setPixmap(swatch);
    row->addWidget(box);
    auto *label = new QLabel(text);
    label->setProperty("textStyle", u"bodySmall"_s);
    row->addWidget(label);
    return item;
}

} // namespace

TimelineGrid::TimelineGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(u"Zeitplan"_s);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One step of the scroll bar moves half a day, 30 pixels; the vertical one moves half a row.
    horizontalScrollBar()->setSingleStep(dayWidth / 2);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    viewport()->setAutoFillBackground(false);
    // every frame fills what it paints: nothing beneath needs painting, and a scroll can move pixels
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

// prepare() and updateRanges() read the stored members, so the window and rows have to be set
// first. The day passed as today only decides which head is highlighted.
void TimelineGrid::setContent(TimelineWindow window, QString nameHead, QList<TimelineRow> rows, QDate today)
{
    m_window = window;
    m_nameHead = std::move(nameHead);
    m_rows = std::move(rows);
    m_today = today;
    prepare();
    updateRanges();
    viewport()->update();
}

// Builds one prepared row for each source row at the same index, which painting relies on. Bars
// outside the window are dropped, so an index into the prepared bars is not an index into the
// source row's bars.
void TimelineGrid::prepare()
{
    m_heads = dayHeads();
    m_prepared.clear();
    m_prepared.reserve(m_rows.size());
    const QFont base = font();
    // These three fonts have to stay the same as those in barLook and nameLook; otherwise texts
    // are cut for a width they do not have when drawn.
    const QFontMetrics bars(pixelFont(base, 13, QFont::Medium));
    const QFontMetrics names(pixelFont(base, 15, QFont::Medium));
    const QFontMetrics types(pixelFont(base, 13));
    // Leaves out the 8 pixels that nameLook keeps free on each side.
    const int textWidth = nameWidth - 16;
    for (const auto &row : std::as_const(m_rows)) {
        PreparedRow prepared{names.elidedText(row.title, Qt::ElideRight, textWidth),
                             types.elidedText(row.subtitle, Qt::ElideRight, textWidth),
                             {},
                             {}};
        for (const auto &bar : row.bars) {
            const auto rect = barRect(bar, m_window);
            if (!rect)
                continue;
            // The 8 is the label's padding of 4 on both sides: a bar of one day is 56 wide, so its
            // label is cut to 48.
            prepared.bars.append({*rect,
                                  withAlpha(bar.color, 0.3),
                                  withAlpha(bar.color, 0.6),
                                  darkened(bar.color),
                                  bars.elidedText(bar.label, Qt::ElideRight, rect->width() - 8),
                                  {}});
        }
        m_prepared.append(std::move(prepared));
    }
    // Runs last because it sizes the list of head pixmaps by the new day heads.
    dropLooks();
}

// Throws away the pictures but keeps rectangles and texts, so the next paint redraws only the
// cells it needs.
void TimelineGrid::dropLooks()
{
    for (auto &row : m_prepared) {
        row.look = QPixmap();
        for (auto &bar : row.bars)
            bar.look = QPixmap();
    }
    // One null pixmap for each day, so headLook can index the list by column and see what is still
    // undrawn.
    m_headLooks = QList<QPixmap>(m_heads.size());
    m_dayCellsLook = QPixmap();
    m_cornerLook = QPixmap();
}

// The size is in logical pixels and is multiplied by the ratio: 60 at 1.5 gives 90 device pixels.
// With the ratio set on the pixmap, the drawing code goes on using logical coordinates.
QPixmap TimelineGrid::blankLook(QSize size, const QColor &ground) const
{
    QPixmap look(size * m_lookRatio);
    look.setDevicePixelRatio(m_lookRatio);
    look.fill(ground);
    return look;
}

// Draws the bar at the origin on first use and returns the stored picture afterwards. The
// reference points into m_prepared, so it must not be kept across prepare() or dropLooks().
const QPixmap &TimelineGrid::barLook(int row, int index)
{
    PreparedBar &bar = m_prepared[row].bars[index];
    if (!bar.look.isNull())
        return bar.look;
    bar.look = blankLook(bar.rect.size());
    QPainter painter(&bar.look);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Moves the outline to pixel centres, so the one pixel border is sharp and stays inside the
    // pixmap.
    const QRectF placed = QRectF(QPointF(0, 0), QSizeF(bar.rect.size())).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(bar.border, 1));
    painter.setBrush(bar.fill);
    painter.drawRoundedRect(placed, 4, 4);
    painter.setFont(pixelFont(font(), 13, QFont::Medium));
    painter.setPen(bar.text);
    painter.drawText(placed.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, bar.label);
    return bar.look;
}

// The cell has title and subtitle, already shortened by prepare(), and the lines to its right and
// below.
const QPixmap &TimelineGrid::nameLook(int row)
{
    PreparedRow &entry = m_prepared[row];
    if (!entry.look.isNull())
        return entry.look;
    const auto &scheme = AppTheme::scheme();
    const QRect cell(0, 0, nameWidth, rowHeight);
    entry.look = blankLook(cell.size(), scheme.surface);
    QPainter painter(&entry.look);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    // QRect's right and bottom are the last pixels inside, here x = 139 and y = 47, so the lines
    // are not cut off at the pixmap's edge.
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    const QRect text = cell.adjusted(8, 4, -8, -4);
    const QFont nameFont = pixelFont(font(), 15, QFont::Medium);
    const QFont typeFont = pixelFont(font(), 13);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int typeHeight = QFontMetrics(typeFont).height();
    // Centres both lines as one block: with heights of 18 and 15 in the 40 available, the title
    // starts at 4 + 7 / 2 = 7 in whole numbers.
    const int nameTop = text.top() + (text.height() - nameHeight - typeHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(scheme.onSurface);
    painter.drawText(QRect(text.left(), nameTop, text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     entry.title);
    painter.setFont(typeFont);
    painter.setPen(scheme.onSurfaceVariant);
    painter.drawText(QRect(text.left(), nameTop + nameHeight, text.width(), typeHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, entry.subtitle);
    return entry.look;
}

// The column must lie inside the window, as m_headLooks has one entry for each of its days.
const QPixmap &TimelineGrid::headLook(int column)
{
    QPixmap &look = m_headLooks[column];
    if (!look.isNull())
        return look;
    const auto &scheme = AppTheme::scheme();
    const QDate day = m_window.first.addDays(column);
    const QRect cell(0, 0, dayWidth, headHeight);
    const bool today = day == m_today;
    look = blankLook(cell.size(), scheme.surface);
    QPainter painter(&look);
    // Today comes before the weekend, so a Saturday that is today gets the highlight. The weekend
    // tint is half transparent and needs the surface already filled beneath it.
    if (today)
        painter.fillRect(cell, scheme.primaryContainer);
    else if (isWeekend(day))
        painter.fillRect(cell, withAlpha(scheme.surfaceContainerHighest, 0.5));
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    QFont headFont = pixelFont(font(), 14);
    headFont.setBold(today);
    painter.setFont(headFont);
    painter.setPen(today ? scheme.primary : scheme.onSurface);
    painter.drawText(cell, Qt::AlignCenter, m_heads.value(column));
    return look;
}

// One picture serves all rows, because the cells depend only on the day. Four weeks make it 28 *
// 60 = 1680 wide and one row high.
const QPixmap &TimelineGrid::dayCellsLook()
{
    if (!m_dayCellsLook.isNull())
        return m_dayCellsLook;
    const auto &scheme = AppTheme::scheme();
    const int days = m_window.dayCount();
    m_dayCellsLook = blankLook(QSize(days * dayWidth, rowHeight), scheme.surface);
    QPainter painter(&m_dayCellsLook);
    const QColor weekendCell = withAlpha(scheme.surfaceContainerHighest, 0.3);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    for (int column = 0; column < days; ++column) {
        const int left = column * dayWidth;
        if (isWeekend(m_window.first.addDays(column)))
            painter.fillRect(QRect(left, 0, dayWidth, rowHeight), weekendCell);
        // The line takes the column's own last pixel, x = 59 for the first, as in headLook, so
        // head and body lines meet.
        painter.drawLine(left + dayWidth - 1, 0, left + dayWidth - 1, rowHeight - 1);
    }
    painter.drawLine(0, rowHeight - 1, days * dayWidth, rowHeight - 1);
    return m_dayCellsLook;
}

const QPixmap &TimelineGrid::cornerLook()
{
    if (!m_cornerLook.isNull())
        return m_cornerLook;
    const auto &scheme = AppTheme::scheme();
    const QRect corner(0, 0, nameWidth, headHeight);
    m_cornerLook = blankLook(corner.size(), scheme.surface);
    QPainter painter(&m_cornerLook);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.drawLine(corner.topRight(), corner.bottomRight());
    painter.drawLine(corner.bottomLeft(), corner.bottomRight());
    painter.setFont(pixelFont(font(), 12, QFont::Bold));
    painter.setPen(scheme.onSurface);
    painter.drawText(corner, Qt::AlignCenter, m_nameHead);
    return m_cornerLook;
}

QStringList TimelineGrid::dayHeads() const
{
    QStringList heads;
    for (int i = 0; i < m_window.dayCount(); ++i) {
        const QDate day = m_window.first.addDays(i);
        // Two lines, the German weekday above the two-digit day. The line break is drawn as such
        // by the centred drawText in headLook.
        heads.append(german().toString(day, u"ddd"_s) + u'\n' + day.toString(u"dd."_s));
    }
    return heads;
}

// Room for the names, one week and six rows: 560 by 348.
QSize TimelineGrid::sizeHint() const
{
    return QSize(nameWidth + 7 * dayWidth, headHeight + 6 * rowHeight);
}

void TimelineGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Cells have fixed sizes, so a resize changes how far one can scroll but none of the pictures.
    updateRanges();
}

void TimelineGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // labels are cut and drawn in the widget's font and the theme's colours
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::PaletteChange) {
        // Dropping the pictures would not be enough: another font gives other text widths, and so
        // other places to cut. Row and column sizes do not follow the font, so the scroll ranges
        // stay.
        prepare();
        viewport()->update();
    }
}

void TimelineGrid::scrollContentsBy(int dx, int dy)
{
    // The pixels that stay in view move on screen; only the uncovered strip is painted. The head
    // row stays put when rows move up or down, the name column when days move sideways.
    const QRect area = viewport()->rect();
    // The rectangle starts below the head, and the one for dx starts right of the names. The
    // corner lies in neither and never moves.
    if (dy != 0)
        viewport()->scroll(0, dy, QRect(0, headHeight, area.width(), area.height() - headHeight));
    if (dx != 0)
        viewport()->scroll(dx, 0, QRect(nameWidth, 0, area.width() - nameWidth, area.height()));
}

// Scroll values are pixels of the day area, without the name column and the head row, which stay
// in view.
void TimelineGrid::updateRanges()
{
    const QSize area = viewport()->size();
    const int width = std::max(0, m_window.dayCount()) * dayWidth;
    const int height = int(m_rows.size()) * rowHeight;
    // A page is the visible part of the days, and at least 1 when the widget is narrower than the
    // name column.
    horizontalScrollBar()->setPageStep(std::max(1, area.width() - nameWidth));
    // In a viewport 560 wide, 420 remain for 1680 pixels of days, so the range ends at 1260. Days
    // that all fit give a range of 0.
    horizontalScrollBar()->setRange(0, std::max(0, width - (area.width() - nameWidth)));
    verticalScrollBar()->setPageStep(std::max(1, area.height() - headHeight));
    verticalScrollBar()->setRange(0, std::max(0, height - (area.height() - headHeight)));
}

// Paints only what meets the dirty rectangle, in layers: day cells and bars, bare surface, names,
// head, corner. Each layer is clipped to its own area, since a scrolled cell can start beneath its
// neighbour.
void TimelineGrid::paintEvent(QPaintEvent *event)
{
    const auto &scheme = AppTheme::scheme();
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const QRect dirty = event->rect();
    const int days = m_window.dayCount();
    // std::clamp below needs an upper bound of at least 0, so a window without days has to leave
    // here. The fill is still needed, as the viewport is declared opaque.
    if (days <= 0) {
        painter.fillRect(dirty, scheme.surface);
        return;
    }
    // The ratio changes when the window moves to another screen. This has to come before the first
    // picture is used, or old ones would be drawn at the wrong resolution.
    if (const qreal ratio = viewport()->devicePixelRatioF(); ratio != m_lookRatio) {
        m_lookRatio = ratio;
        dropLooks();
    }
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    // only the columns and rows that meet the part to paint
    const int firstColumn = std::clamp((dx + std::max(0, dirty.left() - nameWidth)) / dayWidth, 0, days - 1);
    // Scrolled by 90 with a dirty part from x = 140 to 559, columns 90 / 60 = 1 to (90 + 419) / 60
    // = 8 are painted.
    const int lastColumn = std::min(days - 1, (dx + std::max(0, dirty.right() - nameWidth)) / dayWidth);
    const int firstRow = std::max(0, (dy + std::max(0, dirty.top() - headHeight)) / rowHeight);
    // Without rows this is -1, and the row loops below do not run.
    const int lastRow =
        std::min(int(m_rows.size()) - 1, (dy + std::max(0, dirty.bottom() - headHeight)) / rowHeight);
    const QPen line(scheme.outlineVariant, 1);

    // Day cells and bars, under the head and beside the names. Every row lays the same picture of
    // day cells under its bars; past the last day and below the last row lies the bare surface.
    const QRect body(nameWidth, headHeight, area.width() - nameWidth, area.height() - headHeight);
    const int daysRight = nameWidth + days * dayWidth - dx; // first x past the last day
    if (dirty.intersects(body)) {
        painter.save();
        // The picture of the cells starts at nameWidth - dx, left of the body once scrolled; the
        // clip keeps it off the names and the head.
        painter.setClipRect(body & dirty);
        const QPixmap &cells = dayCellsLook();
        const int bodyLeft = std::max(nameWidth, dirty.left());
        for (int row = firstRow; row <= lastRow; ++row) {
            const int top = headHeight + row * rowHeight - dy;
            painter.drawPixmap(nameWidth - dx, top, cells);
            // Only in a viewport wider than the days: the rest of the row gets the surface and the
            // row's lower line is carried on to the edge.
            if (daysRight < area.width()) {
                painter.fillRect(QRect(daysRight, top, area.width() - daysRight, rowHeight), scheme.surface);
                painter.setPen(line);
                painter.drawLine(daysRight, top + rowHeight - 1, area.width(), top + rowHeight - 1);
            }
            const auto &bars = m_prepared.at(row).bars;
            // In list order, so where bars overlap the later one lies on top.
            for (int index = 0; index < bars.size(); ++index) {
                const QRect placed = bars.at(index).rect.translated(nameWidth - dx, top);
                // Skipping here also means that a bar's picture is not made until the bar first
                // comes into view.
                if (placed.right() < bodyLeft || placed.left() > dirty.right())
                    continue;
                painter.drawPixmap(placed.topLeft(), barLook(row, index));
            }
        }
        // Lifts the clip to the body, because the fill below the last row also covers the name
        // column.
        painter.restore();
    }
    const int rowsEnd = headHeight + int(m_rows.size()) * rowHeight - dy; // first y past the last row
    if (rowsEnd <= dirty.bottom())
        painter.fillRect(QRect(0, rowsEnd, area.width(), area.height() - rowsEnd) & dirty, scheme.surface);

    // The name column, which moves only up and down.
    const QRect names(0, headHeight, nameWidth, area.height() - headHeight);
    if (dirty.intersects(names)) {
        painter.save();
        painter.setClipRect(names & dirty);
        for (int row = firstRow; row <= lastRow; ++row)
            painter.drawPixmap(0, headHeight + row * rowHeight - dy, nameLook(row));
        painter.restore();
    }

    // The head row, which moves only sideways.
    const QRect head(nameWidth, 0, area.width() - nameWidth, headHeight);
    if (dirty.intersects(head)) {
        painter.save();
        painter.setClipRect(head & dirty);
        for (int column = firstColumn; column <= lastColumn; ++column)
            painter.drawPixmap(nameWidth + column * dayWidth - dx, 0, headLook(column));
        // Fills the head beyond the last day, which would otherwise keep old pixels.
        if (daysRight < area.width())
            painter.fillRect(QRect(daysRight, 0, area.width() - daysRight, headHeight), scheme.surface);
        painter.restore();
    }

    // The corner: the name column's head.
    if (dirty.intersects(QRect(0, 0, nameWidth, headHeight)))
        painter.drawPixmap(0, 0, cornerLook());
}

// Arrows, legend and grid are built into one widget that is handed to the panel as its content.
WeekTimelineView::WeekTimelineView(QString nameHead, Legend legend, QWidget *parent)
    : QWidget(parent), m_nameHead(std::move(nameHead))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    auto *navigation = new QHBoxLayout;
    navigation->setSpacing(8);
    // The stretches on both sides keep the arrows and the range in the middle.
    navigation->addStretch();
    m_previous = makeIconButton(u"chevron_left"_s, u"Vorherige Woche"_s, content);
    navigation->addWidget(m_previous);
    m_range = new QLabel;
    m_range->setProperty("textStyle", u"titleSmall"_s);
    m_range->setProperty("bold", true);
    navigation->addWidget(m_range);
    m_next = makeIconButton(u"chevron_right"_s, u"Nächste Woche"_s, content);
    navigation->addWidget(m_next);
    navigation->addStretch();
    column->addLayout(navigation);
    auto *legendRow = new QHBoxLayout;
    legendRow->setSpacing(16);
    legendRow->addStretch();
    for (const auto &[text, color] : legend)
        legendRow->addWidget(legendItem(text, color));
    legendRow->addStretch();
    column->addLayout(legendRow);
    column->addSpacing(8);
    m_grid = new TimelineGrid;
    column->addWidget(m_grid, 1);

    m_panel = new StatePanel(content);
    m_panel->setOnRetry([this] { Q_EMIT retry(); });
    layout->addWidget(m_panel);
    // The clicks are passed on as signals; the shown range changes only when showGrid is called
    // with another window.
    connect(m_previous, &QToolButton::clicked, this, &WeekTimelineView::previousWeek);
    connect(m_next, &QToolButton::clicked, this, &WeekTimelineView::nextWeek);
    // Needs the panel, so it comes last. The view stays empty until a state is shown.
    showNothing();
}

void WeekTimelineView::showNothing()
{
    m_panel->showEmpty(QString(), QString());
}

void WeekTimelineView::showLoading()
{
    m_panel->showLoading();
}

void WeekTimelineView::showError(const QString &message)
{
    m_panel->showError(message);
}

// Range and grid are filled before the panel turns to its content, so the previous week's rows do
// not show up for a moment.
void WeekTimelineView::showGrid(const TimelineWindow &window, QList<TimelineRow> rows)
{
    m_range->setText(window.first.toString(u"dd.MM.yyyy"_s) + u" - "_s +
                     window.last.toString(u"dd.MM.yyyy"_s));
    m_range->setAccessibleName(m_range->text());
    m_grid->setContent(window, m_nameHead, std::move(rows));
    m_panel->showContent();
}

// Empty before the first showGrid; during loading or an error it keeps the last range shown.
QString WeekTimelineView::rangeText() const
{
    return m_range->text();
}
