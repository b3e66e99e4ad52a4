/*
 * Shows the planning timeline as a stack of three faces: two empty messages and the timeline
 * itself. setSites clears the old cells and rows, computes m_layout anew, and then either picks an
 * empty face or builds one label per month and one row per bar. A row pairs a name cell with a
 * strip that paints its own bar; both call openRow with the row's index into m_layout.bars. The
 * rows and m_layout therefore have to be replaced together.
 */
#include "features/construction_sites/presentation/widgets/site_timeline_view.h"

#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/widgets/empty_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace
{

// Built on first use and then shared, so dates and month names are German whatever the system
// language is.
const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

QString dayMonth(const QDateTime &moment)
{
    return german().toString(moment.date(), u"dd.MM"_s);
}

// The scroll area takes ownership of the content. As it does not resize that widget, the content
// keeps its own fixed size, and one wider than the view scrolls instead of being squeezed.
QScrollArea *horizontalStrip(QWidget *content, int height)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(false);
    scroll->setWidget(content);
    scroll->setFixedHeight(height);
    return scroll;
}

// One site's strip: the today line and the bar, total span x 4 pixels wide.
class TimelineStrip : public QWidget
{
public:
    // The bar and the today position are copied, so a later repaint does not depend on the layout
    // object that was passed in.
    TimelineStrip(const SiteTimelineLayout &layout, const SiteTimelineLayout::Bar &bar,
                  std::function<void()> onTap)
        : m_bar(bar), m_todayX(layout.todayX), m_onTap(std::move(onTap))
    {
        // The strip covers the whole axis, so the layout's x values serve as widget coordinates
        // without an offset.
        setFixedSize(layout.stripWidth, SiteTimelineLayout::kRowHeight);
        setAccessibleName(m_bar.site.nickname);
        setToolTip(u"%1d"_s.arg(m_bar.durationDays));
    }

protected:
    // 30 pixels of bar in a strip of 60 leave 15 above and below. Painting and hit testing both
    // use this rectangle, so the place that reacts matches the bar that is drawn.
    QRect barRect() const { return QRect(m_bar.x, 15, m_bar.width, 30); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor red(Qt::red);
        red.setAlphaF(0.7);
        // The today line is painted first, so the bar covers it where the two cross.
        p.fillRect(QRect(m_todayX, 0, 2, height()), red);

        const QRect bar = barRect();
        QPainterPath shape;
        shape.addRoundedRect(bar, 4, 4);
        p.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 25)); // faint shadow
        p.fillPath(shape, siteStatusColor(m_bar.site.status));
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(Qt::white);
        const QString label = u"%1d"_s.arg(m_bar.durationDays);
        // A bar of width 0 still gets its label: 20 pixels on each side make a box of 40 centred
        // on its x. A site whose start and end are less than a day apart thus reads 0d.
        p.drawText(bar.width() > 0 ? bar : bar.adjusted(-20, 0, 20, 0), Qt::AlignCenter, label);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The extra pixel on the right gives a bar of width 0 one column that can be hit; an empty
        // rectangle contains no point.
        if (event->button() == Qt::LeftButton &&
            barRect().adjusted(0, 0, 1, 0).contains(event->position().toPoint()))
            m_onTap();
    }

private:
    SiteTimelineLayout::Bar m_bar;
    int m_todayX;
    std::function<void()> m_onTap;
};

// The name column of a row; a tap opens the site.
class NameCell : public QWidget
{
public:
    NameCell(const SiteTimelineLayout::Bar &bar, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setFixedWidth(SiteTimelineLayout::kNameWidth);
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 4, 8, 4);
        column->setSpacing(2);
        column->addStretch();
        auto *name = new QLabel;
        name->setProperty("textStyle", u"bodyMedium"_s);
        QFont font = name->font();
        font.setWeight(QFont::Medium);
        name->setFont(font);
        // The margins of 8 on both sides leave 150 - 16 = 134 pixels for the name. The font is set
        // before this because the cut is measured with it; the tooltip keeps the full nickname.
        name->setText(name->fontMetrics().elidedText(bar.site.nickname, Qt::ElideRight,
                                                     SiteTimelineLayout::kNameWidth - 16));
        name->setToolTip(bar.site.nickname);
        column->addWidget(name);
        // The dates are read without a check because the layout makes bars only for sites that
        // have both.
        auto *dates =
            new QLabel(dayMonth(*bar.site.plannedStart) + u" - "_s + dayMonth(*bar.site.plannedEnd));
        dates->setProperty("textStyle", u"bodySmall"_s);
        dates->setProperty("muted", true);
        column->addWidget(dates);
        column->addStretch();
        setAccessibleName(bar.site.nickname);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

SiteTimelineView::SiteTimelineView(OpenHandler onOpen, QWidget *parent)
    : QWidget(parent), m_onOpen(std::move(onOpen))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget;
    outer->addWidget(m_faces);

    m_emptyWithIcon = new EmptyPanel(u"timeline"_s, u"Keine Baustellen vorhanden"_s);
    // The first page added to a stack becomes the current one, so this message shows until
    // setSites picks a face.
    m_faces->addWidget(m_emptyWithIcon);
    m_emptyPlain = new QLabel(u"Keine Baustellen vorhanden"_s);
    m_emptyPlain->setAlignment(Qt::AlignCenter);
    m_emptyPlain->setProperty("textStyle", u"bodyLarge"_s);
    m_faces->addWidget(m_emptyPlain);

    m_timeline = new QWidget;
    auto *column = new QVBoxLayout(m_timeline);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget;
    m_header->setObjectName(u"timelineHeader"_s);
    m_header->setAttribute(Qt::WA_StyledBackground);
    auto *headerScroll = horizontalStrip(m_header, 40);
    column->addWidget(headerScroll);

    auto *rowsHost = new QWidget;
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto *rowsScroll = new QScrollArea;
    rowsScroll->setFrameShape(QFrame::NoFrame);
    // The rows take the width of the view, and this area scrolls up and down only. Moving sideways
    // is left to the scroll area around each strip, which keeps the name column in place.
    rowsScroll->setWidgetResizable(true);
    rowsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsScroll->setWidget(rowsHost);
    column->addWidget(rowsScroll, 1);

    auto *footer = new QWidget;
    footer->setObjectName(u"timelineFooter"_s);
    footer->setAttribute(Qt::WA_StyledBackground);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(8, 8, 8, 8);
    footerRow->addStretch();
    auto *mark = new QWidget;
    mark->setFixedSize(2, 16);
    mark->setObjectName(u"timelineTodayMark"_s);
    mark->setAttribute(Qt::WA_StyledBackground);
    footerRow->addWidget(mark);
    footerRow->addSpacing(8);
    m_footer = new QLabel;
    m_footer->setProperty("textStyle", u"bodySmall"_s);
    footerRow->addWidget(m_footer);
    footerRow->addStretch();
    column->addWidget(footer);
    m_faces->addWidget(m_timeline);
}

// Removes the month cells and the rows but keeps m_header and the m_rows layout, which setSites
// fills again.
void SiteTimelineView::clearRows()
{
    // takeAt hands over the layout item only, while the widget still belongs to its parent, so
    // both are deleted. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A widget takes a new layout only once the old one is gone, so setSites could not lay out the
    // next header without this. Before the first header is built the layout is null, which delete
    // accepts.
    delete m_header->layout();
    // Deleting the layout leaves its labels behind as children of the header, so they are removed
    // one by one.
    for (QWidget *cell : m_header->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete cell;
}

void SiteTimelineView::setSites(const QList<ConstructionSiteModel> &sites, const QDateTime &now)
{
    // The old rows hold indexes into m_layout.bars, so they go before the layout is replaced.
    // Clearing ahead of the early returns also keeps old month cells out of headerTexts when an
    // empty face is shown.
    clearRows();
    m_layout = SiteTimelineLayout::compute(sites, now);
    // No sites at all brings up the face with the icon. Sites of which none has both dates bring
    // up the plain text below.
    if (sites.isEmpty()) {
        m_faces->setCurrentWidget(m_emptyWithIcon);
        return;
    }
    if (m_layout.bars.isEmpty()) {
        m_faces->setCurrentWidget(m_emptyPlain);
        return;
    }

    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    for (const QDate &month : std::as_const(m_layout.monthStarts)) {
        auto *cell = new QLabel(german().toString(month, u"MMM yyyy"_s));
        cell->setObjectName(u"monthCell"_s);
        cell->setAlignment(Qt::AlignCenter);
        cell->setFixedSize(SiteTimelineLayout::kCellWidth, 40);
        headerRow->addWidget(cell);
    }
    // The scroll area does not size the header, so its width is set here: 4 months give 4 * 120 =
    // 480 pixels.
    m_header->setFixedSize(int(m_layout.monthStarts.size()) * SiteTimelineLayout::kCellWidth, 40);

    for (int i = 0; i < m_layout.bars.size(); ++i) {
        const auto &bar = m_layout.bars.at(i);
        auto *row = new QFrame;
        row->setObjectName(u"timelineRow"_s);
        row->setFixedHeight(SiteTimelineLayout::kRowHeight);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        // The index is captured rather than the bar, and openRow looks it up in m_layout at the
        // time of the tap.
        auto open = [this, i] { openRow(i); };
        line->addWidget(new NameCell(bar, open));
        line->addWidget(
            horizontalStrip(new TimelineStrip(m_layout, bar, open), SiteTimelineLayout::kRowHeight - 1), 1);
        m_rows->addWidget(row);
    }
    // The stretch takes up spare height, so a few rows stay at the top instead of spreading out.
    m_rows->addStretch();
    // The footer uses the moment passed in, not the clock, so it names the same day as the today
    // line.
    m_footer->setText(u"Heute: "_s + german().toString(now.date(), u"dd.MM"_s));
    m_faces->setCurrentWidget(m_timeline);
}

QStringList SiteTimelineView::headerTexts() const
{
    QStringList texts;
    for (const auto *cell : m_header->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        texts.append(cell->text());
    return texts;
}

// The label keeps its last text while an empty face is shown, so the current face decides whether
// that text counts.
QString SiteTimelineView::footerText() const
{
    return m_faces->currentWidget() == m_timeline ? m_footer->text() : QString();
}

QString SiteTimelineView::emptyText() const
{
    if (m_faces->currentWidget() == m_emptyWithIcon)
        return m_emptyWithIcon->text();
    if (m_faces->currentWidget() == m_emptyPlain)
        return m_emptyPlain->text();
    return {};
}

// Taps on a bar and on a name both end here. A row out of range or a missing handler does nothing.
void SiteTimelineView::openRow(int row)
{
    if (row >= 0 && row < m_layout.bars.size() && m_onOpen)
        m_onOpen(m_layout.bars.at(row).site);
}
