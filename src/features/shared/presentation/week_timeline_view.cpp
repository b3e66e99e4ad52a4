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

const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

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
    QPixmap swatch(QSize(16, 12) * item->devicePixelRatioF());
    swatch.setDevicePixelRatio(item->devicePixelRatioF());
    swatch.fill(Qt::transparent);
    {
        QPainter painter(&swatch);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(color, 0.6), 1));
        painter.setBrush(withAlpha(color, 0.3));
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
    horizontalScrollBar()->setSingleStep(dayWidth / 2);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    viewport()->setAutoFillBackground(false);
}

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

void TimelineGrid::prepare()
{
    m_heads = dayHeads();
    m_prepared.clear();
    m_prepared.reserve(m_rows.size());
    QFont barFont = font();
    barFont.setPixelSize(13);
    barFont.setWeight(QFont::Medium);
    const QFontMetrics bars(barFont);
    QFont nameFont = font();
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::Medium);
    const QFontMetrics names(nameFont);
    QFont typeFont = font();
    typeFont.setPixelSize(13);
    const QFontMetrics types(typeFont);
    const int textWidth = nameWidth - 16;
    for (const auto &row : std::as_const(m_rows)) {
        PreparedRow prepared{names.elidedText(row.title, Qt::ElideRight, textWidth),
                             types.elidedText(row.subtitle, Qt::ElideRight, textWidth),
                             {}};
        for (const auto &bar : row.bars) {
            const auto rect = barRect(bar, m_window);
            if (!rect)
                continue;
            prepared.bars.append({*rect, withAlpha(bar.color, 0.3), withAlpha(bar.color, 0.6),
                                  darkened(bar.color),
                                  bars.elidedText(bar.label, Qt::ElideRight, rect->width() - 8)});
        }
        m_prepared.append(std::move(prepared));
    }
}

QStringList TimelineGrid::dayHeads() const
{
    QStringList heads;
    for (int i = 0; i < m_window.dayCount(); ++i) {
        const QDate day = m_window.first.addDays(i);
        heads.append(german().toString(day, u"ddd"_s) + u'\n' + day.toString(u"dd."_s));
    }
    return heads;
}

QSize TimelineGrid::sizeHint() const
{
    return QSize(nameWidth + 7 * dayWidth, headHeight + 6 * rowHeight);
}

void TimelineGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

void TimelineGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TimelineGrid::updateRanges()
{
    const QSize area = viewport()->size();
    const int width = std::max(0, m_window.dayCount()) * dayWidth;
    const int height = int(m_rows.size()) * rowHeight;
    horizontalScrollBar()->setPageStep(std::max(1, area.width() - nameWidth));
    horizontalScrollBar()->setRange(0, std::max(0, width - (area.width() - nameWidth)));
    verticalScrollBar()->setPageStep(std::max(1, area.height() - headHeight));
    verticalScrollBar()->setRange(0, std::max(0, height - (area.height() - headHeight)));
}

void TimelineGrid::paintEvent(QPaintEvent *event)
{
    const auto &scheme = AppTheme::scheme();
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(event->rect(), scheme.surface);
    const int days = m_window.dayCount();
    if (days <= 0)
        return;
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    const int firstColumn = std::max(0, dx / dayWidth);
    const int lastColumn = std::min(days - 1, (dx + area.width() - nameWidth) / dayWidth);
    const int firstRow = std::max(0, dy / rowHeight);
    const int lastRow = std::min(int(m_rows.size()) - 1, (dy + area.height() - headHeight) / rowHeight);
    const QColor weekendHead = withAlpha(scheme.surfaceContainerHighest, 0.5);
    const QColor weekendCell = withAlpha(scheme.surfaceContainerHighest, 0.3);
    const QPen line(scheme.outlineVariant, 1);
    const QFont base = font();

    // Day cells and bars, under the head and beside the names.
    painter.save();
    const QRect body(nameWidth, headHeight, area.width() - nameWidth, area.height() - headHeight);
    painter.setClipRect(body);
    const int rowsBottom = std::min(body.bottom(), headHeight + int(m_rows.size()) * rowHeight - dy);
    painter.setPen(line);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const int left = nameWidth + column * dayWidth - dx;
        if (isWeekend(m_window.first.addDays(column)))
            painter.fillRect(QRect(left, headHeight, dayWidth, rowsBottom - headHeight + 1), weekendCell);
        painter.drawLine(left + dayWidth - 1, headHeight, left + dayWidth - 1, rowsBottom);
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        const int bottom = headHeight + (row + 1) * rowHeight - dy - 1;
        painter.drawLine(nameWidth, bottom, area.width(), bottom);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(pixelFont(base, 13, QFont::Medium));
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = headHeight + row * rowHeight - dy;
        for (const auto &bar : m_prepared.at(row).bars) {
            const QRectF placed =
                QRectF(bar.rect.translated(nameWidth - dx, top)).adjusted(0.5, 0.5, -0.5, -0.5);
            if (placed.right() < nameWidth || placed.left() > area.width())
                continue;
            painter.setPen(QPen(bar.border, 1));
            painter.setBrush(bar.fill);
            painter.drawRoundedRect(placed, 4, 4);
            painter.setPen(bar.text);
            painter.drawText(placed.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, bar.label);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.restore();

    // The name column, which moves only up and down.
    painter.save();
    painter.setClipRect(QRect(0, headHeight, nameWidth, area.height() - headHeight));
    const QFont nameFont = pixelFont(base, 15, QFont::Medium);
    const QFont typeFont = pixelFont(base, 13);
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect cell(0, headHeight + row * rowHeight - dy, nameWidth, rowHeight);
        painter.fillRect(cell, scheme.surface);
        painter.setPen(line);
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        const QRect text = cell.adjusted(8, 4, -8, -4);
        const auto &entry = m_prepared.at(row);
        painter.setFont(nameFont);
        painter.setPen(scheme.onSurface);
        const int nameHeight = painter.fontMetrics().height();
        painter.setFont(typeFont);
        const int typeHeight = painter.fontMetrics().height();
        const int nameTop = text.top() + (text.height() - nameHeight - typeHeight) / 2;
        painter.setFont(nameFont);
        painter.drawText(QRect(text.left(), nameTop, text.width(), nameHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.title);
        painter.setFont(typeFont);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(QRect(text.left(), nameTop + nameHeight, text.width(), typeHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.subtitle);
    }
    painter.restore();

    // The head row, which moves only sideways.
    painter.save();
    painter.setClipRect(QRect(nameWidth, 0, area.width() - nameWidth, headHeight));
    const QFont headFont = pixelFont(base, 14);
    QFont todayFont = headFont;
    todayFont.setBold(true);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const QDate day = m_window.first.addDays(column);
        const QRect cell(nameWidth + column * dayWidth - dx, 0, dayWidth, headHeight);
        const bool today = day == m_today;
        painter.fillRect(cell, scheme.surface);
        if (today)
            painter.fillRect(cell, scheme.primaryContainer);
        else if (isWeekend(day))
            painter.fillRect(cell, weekendHead);
        painter.setPen(line);
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        painter.setFont(today ? todayFont : headFont);
        painter.setPen(today ? scheme.primary : scheme.onSurface);
        painter.drawText(cell, Qt::AlignCenter, m_heads.value(column));
    }
    painter.restore();

    // The corner: the name column's head.
    const QRect corner(0, 0, nameWidth, headHeight);
    painter.fillRect(corner, scheme.surface);
    painter.setPen(line);
    painter.drawLine(corner.topRight(), corner.bottomRight());
    painter.drawLine(corner.bottomLeft(), corner.bottomRight());
    painter.setFont(pixelFont(base, 12, QFont::Bold));
    painter.setPen(scheme.onSurface);
    painter.drawText(corner, Qt::AlignCenter, m_nameHead);
}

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
    connect(m_previous, &QToolButton::clicked, this, &WeekTimelineView::previousWeek);
    connect(m_next, &QToolButton::clicked, this, &WeekTimelineView::nextWeek);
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

void WeekTimelineView::showGrid(const TimelineWindow &window, QList<TimelineRow> rows)
{
    m_range->setText(window.first.toString(u"dd.MM.yyyy"_s) + u" - "_s +
                     window.last.toString(u"dd.MM.yyyy"_s));
    m_range->setAccessibleName(m_range->text());
    m_grid->setContent(window, m_nameHead, std::move(rows));
    m_panel->showContent();
}

QString WeekTimelineView::rangeText() const
{
    return m_range->text();
}
