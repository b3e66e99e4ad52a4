/*
 * Draws icon-font glyphs two ways: as a cached pixmap, or as a QIcon whose engine renders on
 * request. The engine stores only the ligature, colour, nominal size and style; its painting and
 * pixmap calls all end in Icons::pixmap, which looks in QPixmapCache first and rasterises the
 * ligature on a miss. The colour is adjusted for the icon mode before that call, so a disabled
 * glyph gets a cache entry of its own.
 */
#include "core/theme/icons.h"

#include "core/theme/app_fonts.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

namespace
{

// Scales the alpha the colour already has instead of setting it, so a half-transparent colour
// drops from 0.5 to 0.19 when disabled. Every other mode keeps the colour as it is.
QColor modeColor(QColor color, QIcon::Mode mode)
{
    if (mode == QIcon::Disabled)
        color.setAlphaF(color.alphaF() * 0.38f);
    return color;
}

class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(QString ligature, QColor color, int size, IconStyle style)
        : m_ligature(std::move(ligature)), m_color(color), m_size(size), m_style(style)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The glyph is square: it takes the shorter edge and is centred along the longer one. A 40
        // x 24 rectangle gives side 24 with 8 free on the left and right.
        const int side = qMin(rect.width(), rect.height());
        const QPixmap glyph = Icons::pixmap(m_ligature, modeColor(m_color, mode), side, m_style,
                                            painter->device()->devicePixelRatioF());
        const QRect target(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side,
                           side);
        painter->drawPixmap(target, glyph);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return Icons::pixmap(m_ligature, modeColor(m_color, mode), qMin(size.width(), size.height()), m_style,
                             scale);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    QString key() const override { return QStringLiteral("brantel-glyph"); }
    QString iconName() override { return m_ligature; }
    bool isNull() override { return m_ligature.isEmpty(); }
    // The caller owns the copy; QIcon needs it when a shared icon detaches.
    QIconEngine *clone() const override { return new GlyphIconEngine(m_ligature, m_color, m_size, m_style); }

private:
    QString m_ligature;
    QColor m_color;
    int m_size;
    IconStyle m_style;
};

} // namespace

QFont Icons::font(IconStyle style, int pixelSize)
{
    QFont font(AppFonts::iconFamily(style == IconStyle::Filled));
    font.setPixelSize(qMax(1, pixelSize));
    font.setStyleStrategy(QFont::NoFontMerging); // a missing ligature must not fall back to letters
    return font;
}

QIcon Icons::icon(const QString &ligature, const QColor &color, int size, IconStyle style)
{
    // QIcon takes ownership of the engine. Nothing is rasterised until the icon is painted or
    // asked for a pixmap.
    return QIcon(new GlyphIconEngine(ligature, color, size, style));
}

QPixmap Icons::pixmap(const QString &ligature, const QColor &color, int size, IconStyle style,
                      qreal devicePixelRatio)
{
    // Settled before the key is built, so a call with 0 and a call naming the same ratio share one
    // entry. Without an application object the ratio is 1.
    if (devicePixelRatio <= 0)
        devicePixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    size = qMax(1, size);
    // QPixmapCache rather than a static container: it goes with the application, before the
    // window system that pixmaps need.
    const QString key = QStringLiteral("glyph|") % ligature % u'|' % QString::number(color.rgba(), 16) %
                        u'|' % QString::number(size) % u'|' % QString::number(static_cast<int>(style)) %
                        u'|' % QString::number(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    AppFonts::ensureLoaded();
    // Rounded up to whole device pixels: size 24 at ratio 1.25 gives 30, size 17 gives 22.
    const int side = qCeil(size * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed and copied into the cache. The
        // pixmap's own ratio is still 1 here, so the font size and rectangle are in device pixels.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(color);
        painter.setFont(font(style, side));
        painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, ligature);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
