/*
 * Collects texts, spaces, rules, label rows and tables as blocks and turns them into an A4 PDF in
 * memory. The adding methods only store blocks; the work happens in render, where Layouter
 * measures each block into drawing operations relative to its own corner, Pager moves these onto
 * pages, and paint draws them. Layout ends before painting begins, so each footer can be told the
 * total number of pages. Groups opened with beginKeepTogether must be closed before render, which
 * throws otherwise. render leaves the blocks in place, so it can run again.
 */
#include "core/pdf/pdf_flow.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{

struct TextBlock {
    QString text;
    PdfTextStyle style;
};
struct SpaceBlock {
    double height = 0;
};
struct RuleBlock {
    double thickness = 0.5;
    QColor color;
};
struct LabelRowBlock {
    QString label;
    QString value;
    double labelWidth = 155;
    double padding = 3;
};
struct TableBlock {
    QStringList header;
    QList<QStringList> rows;
    PdfTableStyle style;
};

// One thing to paint, in page coordinates (points).
struct Op {
    enum class Kind { Text, Line, Cell } kind = Kind::Text;
    // A Line runs along the top edge only, so its height may be 0.
    QRectF rect;
    QString text;
    QFont font;
    int flags = 0;
    QColor color = Qt::black;
    double width = 0; // line thickness or cell border
    QColor fill;      // cell background, invalid for none
};

Op textOp(const QRectF &rect, const QString &text, const QFont &font, int flags)
{
    Op op;
    op.rect = rect;
    op.text = text;
    op.font = font;
    op.flags = flags;
    return op;
}

Op shapeOp(Op::Kind kind, const QRectF &rect, double width)
{
    Op op;
    op.kind = kind;
    op.rect = rect;
    op.width = width;
    return op;
}

// A measured block. height is how far the next block moves down; it is not derived from ops, so a
// space has a height and no ops.
struct Laid {
    double height = 0;
    QList<Op> ops; // relative to the block's top left corner
};

// Nested blocks pass through here once for each level and a last time for their place on the page,
// so the offsets add up to page coordinates.
void shift(QList<Op> &ops, double dx, double dy, QList<Op> &into)
{
    for (Op op : ops) {
        op.rect.translate(dx, dy);
        into.append(std::move(op));
    }
}

} // namespace

// The last alternative makes the type recursive: a kept group is a Block that holds Blocks. This
// works because std::vector may be named with a type that is still incomplete.
struct PdfFlow::Block {
    std::variant<TextBlock, SpaceBlock, RuleBlock, LabelRowBlock, TableBlock, std::vector<Block>> content;
};

namespace
{

// Lays out on the metrics of the PDF device itself, so measured and painted text agree.
class Layouter
{
public:
    // fonts and device are held by reference and pointer, so both must outlive the Layouter.
    Layouter(const PdfFonts &fonts, double baseSize, QPaintDevice *device, double width)
        : m_fonts(fonts), m_baseSize(baseSize), m_device(device), m_width(width)
    {
    }

    QFont font(double size, bool bold) const
    {
        QFont f(bold ? m_fonts.boldFamily : m_fonts.regularFamily);
        // A size of 0 or less stands for the base size; labelRow relies on this.
        f.setPointSizeF(size > 0 ? size : m_baseSize);
        f.setWeight(bold ? QFont::Bold : QFont::Normal);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(true);
        return f;
    }

    // Most texts fit on one line: those are measured by their advance alone and painted without
    // a line-breaking layout (flags loses Qt::TextWordWrap).
    double wrappedHeight(const QFont &font, double width, const QString &text, int &flags) const
    {
        const QFontMetricsF metrics(font, m_device);
        // A line break sends even a narrow text the long way, since it needs more than one line.
        // An empty text keeps the height of one line, so empty cells and values do not collapse.
        if (text.isEmpty() || (metrics.horizontalAdvance(text) <= width && !text.contains(u'\n'))) {
            flags &= ~int(Qt::TextWordWrap);
            return metrics.height();
        }
        // The rectangle is practically endless in height, so only the width forces breaks and the
        // result is the height the text needs.
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), flags | Qt::TextWordWrap, text).height();
    }

    Laid text(const TextBlock &block) const
    {
        const QFont f = font(block.style.size, block.style.bold);
        int flags = int(block.style.align | Qt::AlignTop) | Qt::TextWordWrap;
        Laid laid;
        // Must run before textOp copies flags, because it may take the word wrap out of them.
        laid.height = wrappedHeight(f, m_width, block.text, flags);
        laid.ops.append(textOp(QRectF(0, 0, m_width, laid.height), block.text, f, flags));
        return laid;
    }

    Laid labelRow(const LabelRowBlock &block) const
    {
        const QFont bold = font(0, true);
        const QFont regular = font(0, false);
        int labelFlags = int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap;
        int valueFlags = labelFlags;
        // Leaves the value at least 1 point of width when the label column is as wide as the line
        // or wider.
        const double valueWidth = std::max(1.0, m_width - block.labelWidth);
        const double labelHeight = wrappedHeight(bold, block.labelWidth, block.label, labelFlags);
        const double valueHeight = wrappedHeight(regular, valueWidth, block.value, valueFlags);
        // Label and value share the height of the taller one: 14 and 28 points with a padding of 3
        // make a row of 28 + 6 = 34.
        const double inner = std::max(labelHeight, valueHeight);
        Laid laid;
        laid.height = inner + 2 * block.padding;
        laid.ops.append(
            textOp(QRectF(0, block.padding, block.labelWidth, inner), block.label, bold, labelFlags));
        laid.ops.append(textOp(QRectF(block.labelWidth, block.padding, valueWidth, inner), block.value,
                               regular, valueFlags));
        return laid;
    }

    Laid rule(const RuleBlock &block) const
    {
        Laid laid;
        laid.height = block.thickness;
        // A pen spreads to both sides of its line, so the line lies half a thickness down: at 0.5
        // thick it is centred on 0.25 and covers 0 to 0.5, exactly the block's height.
        Op op = shapeOp(Op::Kind::Line, QRectF(0, block.thickness / 2, m_width, 0), block.thickness);
        op.color = block.color;
        laid.ops.append(op);
        return laid;
    }

    // Column widths from the widest single-line cell of each column, scaled to fill the width.
    QList<double> columnWidths(const TableBlock &table) const
    {
        const auto &style = table.style;
        const QFontMetricsF header(font(style.headerSize, true), m_device);
        const QFontMetricsF body(font(style.bodySize, false), m_device);
        // The header decides the number of columns: cells beyond it are neither measured nor
        // drawn, and tableRow fills shorter rows up with empty cells.
        const qsizetype columns = table.header.size();
        QList<double> widths(columns, 0.0);
        for (qsizetype c = 0; c < columns; ++c) {
            widths[c] = header.horizontalAdvance(table.header.at(c));
            for (const auto &row : table.rows)
                if (c < row.size())
                    widths[c] = std::max(widths[c], body.horizontalAdvance(row.at(c)));
            widths[c] += 2 * style.padding + style.border;
        }
        double total = 0;
        for (double w : widths)
            total += w;
        // Shrinks or stretches the columns in proportion: 60 and 140 on a line of 500 become 150
        // and 350. A table without columns has a total of 0 and must not reach the division.
        if (total > 0)
            for (double &w : widths)
                w *= m_width / total;
        return widths;
    }

    Laid tableRow(const QStringList &cells, const QList<double> &widths, const PdfTableStyle &style,
                  bool header) const
    {
        const QFont f = header ? font(style.headerSize, true) : font(style.bodySize, false);
        const int wrapping =
            int(header ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter) |
            Qt::TextWordWrap;
        // One set of flags for each column, since wrappedHeight can drop the word wrap for one
        // cell and keep it for its neighbour.
        QList<int> flags(widths.size(), wrapping);
        double inner = 0;
        // The first pass only finds the tallest cell; the boxes in the second pass need that
        // height, because they all span the full row.
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QString cell = c < cells.size() ? cells.at(c) : QString();
            inner = std::max(inner, wrappedHeight(f, widths.at(c) - 2 * style.padding, cell, flags[c]));
        }
        Laid laid;
        laid.height = inner + 2 * style.padding;
        double x = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            Op cell = shapeOp(Op::Kind::Cell, QRectF(x, 0, widths.at(c), laid.height), style.border);
            if (header)
                cell.fill = style.headerBackground;
            // The box goes in ahead of its text, because painting keeps this order and the
            // header's fill would otherwise cover the words.
            laid.ops.append(cell);
            const QString text = c < cells.size() ? cells.at(c) : QString();
            laid.ops.append(
                textOp(QRectF(x + style.padding, style.padding, widths.at(c) - 2 * style.padding, inner),
                       text, f, flags.at(c)));
            x += widths.at(c);
        }
        return laid;
    }

    // A block that cannot be split (everything but a table outside a kept group).
    Laid whole(const PdfFlow::Block &block) const
    {
        return std::visit(
            [this](const auto &content) -> Laid {
                using T = std::decay_t<decltype(content)>;
                if constexpr (std::is_same_v<T, TextBlock>) {
                    return text(content);
                } else if constexpr (std::is_same_v<T, SpaceBlock>) {
                    return Laid{content.height, {}};
                } else if constexpr (std::is_same_v<T, RuleBlock>) {
                    return rule(content);
                } else if constexpr (std::is_same_v<T, LabelRowBlock>) {
                    return labelRow(content);
                } else if constexpr (std::is_same_v<T, TableBlock>) {
                    const auto widths = columnWidths(content);
                    Laid laid = tableRow(content.header, widths, content.style, true);
                    // Inside a group the rows are stacked into one piece, with the height so far
                    // as the offset of the next row. The header therefore appears once here,
                    // unlike in render.
                    for (const auto &row : content.rows) {
                        Laid next = tableRow(row, widths, content.style, false);
                        shift(next.ops, 0, laid.height, laid.ops);
                        laid.height += next.height;
                    }
                    return laid;
                } else {
                    Laid laid;
                    // Recursion flattens groups within groups into a single piece. A space in a
                    // group keeps its height even when the group lands at the top of a page, since
                    // the pager sees only the group.
                    for (const auto &child : content) {
                        Laid next = whole(child);
                        shift(next.ops, 0, laid.height, laid.ops);
                        laid.height += next.height;
                    }
                    return laid;
                }
            },
            block.content);
    }

private:
    const PdfFonts &m_fonts;
    double m_baseSize;
    QPaintDevice *m_device;
    double m_width;
};

// Places laid-out blocks on pages from the top of the text area down.
class Pager
{
public:
    Pager(double left, double top, double bottom) : m_left(left), m_top(top), m_bottom(bottom), m_y(top)
    {
        // One page exists from the start, so a flow without blocks still gives a page and place
        // can rely on pages.back().
        m_pages.emplace_back();
    }

    double remaining() const { return m_bottom - m_y; }
    bool atTop() const { return m_y <= m_top; }
    void newPage()
    {
        m_pages.emplace_back();
        m_y = m_top;
    }

    // A block that does not fit below what stands moves to the next page; a space at a page's
    // top is dropped, and a space that does not fit ends the page.
    void place(Laid laid, bool isSpace)
    {
        if (isSpace) {
            if (atTop())
                return;
            // The space is not carried over: with 10 points left, one of 30 turns the page and the
            // next block starts at its very top.
            if (laid.height > remaining()) {
                newPage();
                return;
            }
        } else if (laid.height > remaining() && !atTop()) {
            newPage();
        }
        // Here the block's own coordinates become page coordinates, so m_y must still be the old
        // position and grows only afterwards.
        shift(laid.ops, m_left, m_y, m_pages.back());
        m_y += laid.height;
    }

    // Refers to the pager's own list, so the pager must outlive its use.
    std::vector<QList<Op>> &pages() { return m_pages; }

private:
    double m_left, m_top, m_bottom, m_y;
    std::vector<QList<Op>> m_pages;
};

void paint(QPainter &painter, const Op &op)
{
    switch (op.kind) {
    case Op::Kind::Text:
        painter.setFont(op.font);
        painter.setPen(op.color);
        painter.drawText(op.rect, op.flags, op.text);
        return;
    case Op::Kind::Line:
        painter.setPen(QPen(op.color, op.width));
        painter.drawLine(op.rect.topLeft(), op.rect.topRight());
        return;
    case Op::Kind::Cell: {
        // Body cells have no valid fill and leave the paper as it is.
        if (op.fill.isValid())
            painter.fillRect(op.rect, op.fill);
        QPen pen(Qt::black, op.width);
        // Gives the border square corners.
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Neighbouring cells share an edge, so their borders fall on the same line and do not add
        // up to a double width.
        painter.drawRect(op.rect);
        return;
    }
    }
}

} // namespace

PdfFlow::PdfFlow(PdfFonts fonts, double baseSize, double margin)
    : m_fonts(std::move(fonts)), m_baseSize(baseSize), m_margin(margin)
{
}
// The destructor and the moves are defaulted down here, where Block is complete, because they have
// to destroy or move the stored blocks.
PdfFlow::~PdfFlow() = default;
PdfFlow::PdfFlow(PdfFlow &&) noexcept = default;
PdfFlow &PdfFlow::operator=(PdfFlow &&) noexcept = default;

void PdfFlow::add(Block block)
{
    // While groups are open, the innermost one takes the block; otherwise it goes straight into
    // the document.
    if (m_groups.empty())
        m_blocks.push_back(std::move(block));
    else
        m_groups.back().push_back(std::move(block));
}

void PdfFlow::text(const QString &text, PdfTextStyle style)
{
    add(Block{TextBlock{text, style}});
}

void PdfFlow::space(double points)
{
    add(Block{SpaceBlock{points}});
}

void PdfFlow::rule(double thickness, QColor color)
{
    add(Block{RuleBlock{thickness, color}});
}

void PdfFlow::labelRow(const QString &label, const QString &value, double labelWidth, double padding)
{
    add(Block{LabelRowBlock{label, value, labelWidth, padding}});
}

void PdfFlow::table(const QStringList &header, const QList<QStringList> &rows, PdfTableStyle style)
{
    add(Block{TableBlock{header, rows, style}});
}

void PdfFlow::beginKeepTogether()
{
    // Groups form a stack, so they can be nested and the last one opened is the first to close.
    m_groups.emplace_back();
}

void PdfFlow::endKeepTogether()
{
    if (m_groups.empty())
        throw std::logic_error("endKeepTogether without beginKeepTogether");
    // The group is taken off the stack before add runs, so that it lands in the group around it or
    // in the document. With the order reversed, add would put it into itself.
    auto group = std::move(m_groups.back());
    m_groups.pop_back();
    add(Block{std::move(group)});
}

void PdfFlow::setFooter(std::function<PdfFooter(int, int)> footer, double size)
{
    // render calls footer once for each page with the page number, counted from 1, and the number
    // of pages. An empty function means no footer and gives its space back to the text.
    m_footer = std::move(footer);
    m_footerSize = size;
}

QByteArray PdfFlow::render(const QString &title) const
{
    // The blocks of an open group are not in m_blocks yet, so they would be missing from the PDF.
    if (!m_groups.empty())
        throw std::logic_error("a kept-together group is still open");

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one device unit is one point
    // The writer's own margins are 0 because m_margin is applied by hand, in the line width and in
    // the pager's text area; a margin here would count twice.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Point));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Brantel"));

    const QSizeF page = writer.pageLayout().fullRectPoints().size();
    // On an A4 page 595 points wide, a margin of 40 leaves lines of 595 - 80 = 515.
    const double width = page.width() - 2 * m_margin;
    Layouter layouter(m_fonts, m_baseSize, &writer, width);

    const QFont footerFont = layouter.font(m_footerSize, false);
    const double footerHeight = m_footer ? QFontMetricsF(footerFont, &writer).height() : 0;
    const double footerGap = m_footer ? 8 : 0;
    // The text area ends above the footer and its gap: on a page 842 high with a margin of 40 and
    // a footer of 12, that is 842 - 40 - 12 - 8 = 782.
    Pager pager(m_margin, m_margin, page.height() - m_margin - footerHeight - footerGap);

    for (const auto &block : m_blocks) {
        if (const auto *table = std::get_if<TableBlock>(&block.content)) {
            // Row by row; the header row comes again on every page the table continues on.
            const auto widths = layouter.columnWidths(*table);
            // Laid out once and reused: place takes its block by value, so this copy stays whole
            // for the following pages.
            const Laid header = layouter.tableRow(table->header, widths, table->style, true);
            // The header never stands alone at the foot of a page.
            const double first =
                table->rows.isEmpty()
                    ? 0
                    : layouter.tableRow(table->rows.first(), widths, table->style, false).height;
            // A header of 20 and a first row of 15 need 35 points, so with 30 left the table
            // begins on a new page.
            if (header.height + first > pager.remaining() && !pager.atTop())
                pager.newPage();
            pager.place(header, false);
            for (const auto &row : table->rows) {
                Laid laid = layouter.tableRow(row, widths, table->style, false);
                // Checked here and not left to place, which would turn the page without repeating
                // the header.
                if (laid.height > pager.remaining()) {
                    pager.newPage();
                    pager.place(header, false);
                }
                pager.place(std::move(laid), false);
            }
            continue;
        }
        // Only a space that stands on its own is marked as one, which lets the pager drop it at a
        // page's top.
        pager.place(layouter.whole(block), std::holds_alternative<SpaceBlock>(block.content));
    }

    auto &pages = pager.pages();
    const int count = int(pages.size());
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("PDF writer could not start");
    for (int n = 0; n < count; ++n) {
        // The writer's first page is there once painting has begun, so a new one is needed only
        // from the second on.
        if (n > 0)
            writer.newPage();
        for (const auto &op : pages[n])
            paint(painter, op);
        if (m_footer) {
            const PdfFooter footer = m_footer(n + 1, count);
            // Both footer texts share this strip directly above the bottom margin, one aligned
            // left and one right; long texts are not kept apart.
            const QRectF area(m_margin, page.height() - m_margin - footerHeight, width, footerHeight);
            painter.setFont(footerFont);
            painter.setPen(Qt::black);
            painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter), footer.left);
            painter.drawText(area, int(Qt::AlignRight | Qt::AlignVCenter), footer.right);
        }
    }
    // Ending the painter writes the rest of the PDF into the buffer, so it has to come before the
    // buffer is closed and bytes is returned.
    painter.end();
    buffer.close();
    m_lastPageCount = count;
    return bytes;
}
