/*
 * Paints a widget onto a device that keeps no pixels and reads back the text it drew, with place
 * and font. drawnTextRuns renders into a TextRecorder, whose engine drops shapes and images and
 * stores text items; the recorder takes its size and resolution from the widget, so text is laid
 * out for the same measures. shownMnemonicText stands apart and works on a plain string.
 */
#include "support/drawn_text.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace testsupport
{
namespace
{

// Paints nothing; keeps each text item with the place it goes.
class TextRecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating some of them itself, so text items and
    // transforms arrive here as they were drawn.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &changed) override
    {
        // The painter reports state changes, not the whole state with each item, so the transform
        // is kept for the text items that follow.
        if (changed.state() & QPaintEngine::DirtyTransform)
            m_transform = changed.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        // The origin lies on the baseline: at (10, 30) with ascent 12, descent 3 and width 40 the
        // box is (10, 18, 40, 15); a transform moved by (100, 50) puts it at (110, 68).
        const QRectF local(origin.x(), origin.y() - item.ascent(), item.width(),
                           item.ascent() + item.descent());
        runs.append({item.text(), m_transform.mapRect(local), item.font()});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnText> runs;

private:
    QTransform m_transform;
};

class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(const QWidget *like) : m_like(like) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }

    QList<DrawnText> runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_like->width();
        case PdmHeight:
            return m_like->height();
        // A ratio of 1, here and in its scaled form below, keeps the boxes in logical coordinates
        // on a high-density screen too.
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmDpiX:
            return m_like->logicalDpiX();
        case PdmDpiY:
            return m_like->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like->physicalDpiY();
        case PdmWidthMM:
            return m_like->widthMM();
        case PdmHeightMM:
            return m_like->heightMM();
        case PdmNumColors:
            return m_like->colorCount();
        case PdmDepth:
            return m_like->depth();
        default:
            return 0;
        }
    }

private:
    // Borrowed: the widget must outlive the recorder.
    const QWidget *m_like;
    // Mutable because paintEngine() is const but must hand out an engine that can be written to.
    mutable TextRecordingEngine m_engine;
};

} // namespace

QList<DrawnText> drawnTextRuns(QWidget *widget)
{
    TextRecorder recorder(widget);
    {
        QPainter painter(&recorder);
        // Without DrawWindowBackground the window's background is left out; the empty region
        // stands for the whole widget.
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return recorder.runs();
}

QStringList drawnTexts(QWidget *widget)
{
    QStringList texts;
    for (const auto &run : drawnTextRuns(widget))
        texts.append(run.text);
    return texts;
}

QString shownMnemonicText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "&" at the very end has nothing to mark and stays: "Save &" is unchanged, while "R&&D"
        // gives "R&D".
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i; // "&&" is one "&"; "&x" is an underlined x
        shown.append(text.at(i));
    }
    return shown;
}

} // namespace testsupport
