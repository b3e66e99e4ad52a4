#pragma once
// A small flow layout for generated PDF documents: A4 pages with margins, a body of blocks that
// flows over as many pages as it needs, tables whose header row repeats on every page they
// continue on, groups kept together on one page, and a footer that knows the page number and
// count. The whole body is laid out first and painted afterwards, so the count is known on page 1.
#include "core/pdf/pdf_fonts.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

struct PdfTextStyle {
    double size = 0; // points; 0 = the document's base size
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
};

struct PdfTableStyle {
    double padding = 5;
    double border = 1;
    QColor headerBackground = QColor(0xEE, 0xEE, 0xEE);
    double headerSize = 0; // 0 = the document's base size
    double bodySize = 9;
};

struct PdfFooter {
    QString left;
    QString right;
};

class PdfFlow
{
public:
    PdfFlow(PdfFonts fonts, double baseSize = 10, double margin = 36);
    ~PdfFlow();
    PdfFlow(PdfFlow &&) noexcept;
    PdfFlow &operator=(PdfFlow &&) noexcept;

    // A paragraph that wraps inside the text width.
    void text(const QString &text, PdfTextStyle style = {});
    void space(double points);
    void rule(double thickness = 0.5, QColor color = QColor(0x99, 0x99, 0x99));
    // A bold label in a fixed column, the value wrapping in the rest of the width.
    void labelRow(const QString &label, const QString &value, double labelWidth = 155, double padding = 3);
    // Column widths follow the content and fill the text width.
    void table(const QStringList &header, const QList<QStringList> &rows, PdfTableStyle style = {});

    // Everything added between the two calls stands on one page: when it does not fit below what
    // came before, it moves whole to the next page.
    void beginKeepTogether();
    void endKeepTogether();

    // Text drawn at the bottom of every page (8 pt, left and right edge), given page n of count.
    void setFooter(std::function<PdfFooter(int page, int count)> footer, double size = 8);

    // Lays the body out and paints it; the document's title goes into its metadata.
    QByteArray render(const QString &title) const;
    // The number of pages of the last render().
    int pageCount() const { return m_lastPageCount; }

    struct Block;

private:
    void add(Block block);

    PdfFonts m_fonts;
    double m_baseSize;
    double m_margin;
    std::vector<Block> m_blocks;
    std::vector<std::vector<Block>> m_groups; // open keep-together groups
    std::function<PdfFooter(int, int)> m_footer;
    double m_footerSize = 8;
    mutable int m_lastPageCount = 0;
};
