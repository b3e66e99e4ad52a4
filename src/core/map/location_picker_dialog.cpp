/*
 * Lets the user tap one position on a map in a frameless dialog that dims the window behind it. A
 * tap reaches select(), which stores it in m_selected and calls refresh(), and refresh() derives
 * the markers, the footer and the confirm button from that one field. Confirming accepts the
 * dialog, while the other ways out handled here reject it. Both static entry points build the
 * dialog and hand it to a helper of the base class together with selected() as the source of the
 * answer. Geometry follows the parent's window: eventFilter() calls coverWindow(), and the resize
 * that results lays out the surface.
 */
#include "core/map/location_picker_dialog.h"

#include "core/map/map_marker.h"
#include "core/map/map_view.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace
{

// Both sides of the surface are capped at this length; kWindowMargin is what stays free around it
// in a smaller window.
constexpr int kMaxSide = 600;
constexpr int kWindowMargin = 16;
constexpr int kCornerRadius = 16;
const QColor kPinRed(0xFFF44336);
const QColor kHomeBlue(0xFF2196F3);

// The parent owns the label. The fixed size keeps a layout from stretching the icon's cell.
QLabel *iconLabel(const QString &ligature, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(ligature, color, size, IconStyle::Filled));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// The dialog keeps its own copy of the settings. An initial position counts as chosen at once, so
// the confirm button starts enabled.
LocationPickerDialog::LocationPickerDialog(QWidget *parent, const MapSettings &settings, Answer initial)
    : AnswerOnceDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_settings(settings),
      m_selected(initial)
{
    const QString title = QStringLiteral("Standort wählen");
    setWindowTitle(title);
    setAccessibleName(title);
    setWindowModality(Qt::WindowModal);
    // Needed for the half-transparent black of paintEvent(): with an opaque background the window
    // behind would not show through.
    setAttribute(Qt::WA_TranslucentBackground);
    const ColorScheme &scheme = AppTheme::scheme();

    m_surface = new QFrame(this);
    m_surface->setObjectName(QStringLiteral("dialogSurface"));

    // Header: icon, title, close.
    auto *titleLabel = new QLabel(title, m_surface);
    titleLabel->setObjectName(QStringLiteral("pickerTitle"));
    titleLabel->setFont(AppFonts::text(18, QFont::Bold));
    auto *close = new QToolButton(m_surface);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 24));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Abbrechen"));
    close->setAccessibleName(QStringLiteral("Abbrechen"));
    m_close = close;
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 8, 12);
    header->setSpacing(12);
    header->addWidget(iconLabel(QStringLiteral("location_on"), scheme.primary, 24, m_surface));
    header->addWidget(titleLabel, 1);
    header->addWidget(close);

    // The map: on the given point close up, else on the home yard.
    m_map = new MapView(m_settings, m_surface);
    m_map->setZoomLimits(MapView::defaultMinZoom, MapView::defaultMaxZoom);
    // Zoom 15 for a given point, 12 for the home yard. refresh() sets no camera, so choosing
    // another point does not recentre the map from here.
    m_map->setCamera(initial.value_or(m_settings.home), initial ? 15 : 12);
    m_map->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *hintCard = new QFrame;
    hintCard->setProperty("card", true);
    hintCard->setObjectName(QStringLiteral("pickerHint"));
    m_hint = new QLabel(QStringLiteral("Tippen Sie auf die Karte, um einen Standort auszuwählen"), hintCard);
    m_hint->setWordWrap(true);
    auto *hintRow = new QHBoxLayout(hintCard);
    hintRow->setContentsMargins(12, 8, 12, 8);
    hintRow->setSpacing(8);
    hintRow->addWidget(iconLabel(QStringLiteral("touch_app"), scheme.primary, 20, hintCard));
    hintRow->addWidget(m_hint, 1);
    m_map->addOverlay(hintCard, Qt::AlignTop, QMargins(8, 8, 8, 0));

    // Footer: what is chosen, and the two answers.
    m_status = new QLabel(m_surface);
    m_status->setObjectName(QStringLiteral("pickerStatus"));
    m_coordinates = new QLabel(m_surface);
    m_coordinates->setObjectName(QStringLiteral("pickerCoordinates"));
    // Lets the user mark the coordinates and copy them.
    m_coordinates->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), m_surface);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("variant", "text");
    m_cancel->setAccessibleName(QStringLiteral("Abbrechen"));
    m_confirm = new QPushButton(QStringLiteral("Bestätigen"), m_surface);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("variant", "filled");
    m_confirm->setAccessibleName(QStringLiteral("Bestätigen"));
    auto *chosen = new QVBoxLayout;
    chosen->setSpacing(2);
    chosen->addWidget(m_status);
    chosen->addWidget(m_coordinates);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 12);
    footer->setSpacing(8);
    footer->addLayout(chosen, 1);
    footer->addWidget(m_cancel);
    footer->addWidget(m_confirm);

    auto *column = new QVBoxLayout(m_surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_map, 1);
    column->addLayout(footer);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // refresh() already disables the button while nothing is chosen; the check here keeps the rule
    // that an accepted dialog has a position.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_selected)
            accept();
    });
    connect(m_map, &MapView::tapped, this, &LocationPickerDialog::select);

    // The dialog is a top-level window of its own and does not move with its parent, so it listens
    // to the parent's window. Qt drops the filter when the dialog is destroyed.
    if (parent && parent->window())
        parent->window()->installEventFilter(this);
    // Must come after m_surface is created, because the resize event lays out that frame.
    coverWindow();
    // Needs the map, the footer labels and the confirm button, so it follows their creation.
    refresh();
    // The keyboard starts on the button that leaves without an answer, so a stray space key does
    // not confirm.
    m_cancel->setFocus();
}

// A later tap replaces the earlier one. The choice stays inside the dialog until it is confirmed.
void LocationPickerDialog::select(GeoPoint point)
{
    m_selected = point;
    refresh();
}

// Rebuilds all that depends on m_selected, replacing the whole marker list. Call it after each
// change of m_selected, or the map, the footer and the button disagree.
void LocationPickerDialog::refresh()
{
    QList<MapMarker> markers;
    if (m_selected) {
        auto pin =
            MapMarker::pin(*m_selected, QStringLiteral("location_on"), kPinRed, 50, MapMarker::largePinBox);
        // The pins just show positions; the dialog chooses through the map's own tapped signal.
        pin.tappable = false;
        markers.append(pin);
    }
    // The home yard is shown with or without a choice, smaller than the red pin (30 against 50)
    // for orientation.
    auto home = MapMarker::pin(m_settings.home, QStringLiteral("home"), kHomeBlue, 30, MapMarker::pinBox);
    home.tappable = false;
    markers.append(home);
    m_map->setMarkers(markers);

    if (m_selected) {
        m_status->setText(QStringLiteral("Standort ausgewählt"));
        m_status->setFont(AppFonts::text(14, QFont::Bold));
        // The sixth decimal of a latitude is about 0.11 m on the ground; 52.5 reads "52.500000".
        m_coordinates->setText(formatGeoPoint(*m_selected, 6));
        m_coordinates->show();
    } else {
        m_status->setText(QStringLiteral("Kein Standort ausgewählt"));
        m_status->setFont(AppFonts::text(14));
        m_coordinates->clear();
        m_coordinates->hide();
    }
    m_confirm->setEnabled(m_selected.has_value());
}

QString LocationPickerDialog::hintText() const
{
    return m_hint->text();
}

QStringList LocationPickerDialog::footerLines() const
{
    QStringList lines{m_status->text()};
    // isHidden() reports the explicit hide() from refresh(). isVisible() would also be false while
    // the dialog itself is not shown yet, and the coordinates would be missing.
    if (!m_coordinates->isHidden())
        lines.append(m_coordinates->text());
    return lines;
}

// The dialog lies over its whole window: the dimmed rest catches taps beside the surface.
void LocationPickerDialog::coverWindow()
{
    // The geometry of a top-level window is in screen coordinates, hence mapToGlobal(). Without a
    // parent the dialog becomes 600 + 2 * 16 = 632 pixels square, just enough for a surface of
    // full size.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window)
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    else
        resize(kMaxSide + 2 * kWindowMargin, kMaxSide + 2 * kWindowMargin);
}

// Moves matter as well as resizes, since the dialog is placed on the screen and not inside the
// window. The event is passed on to the base class, not swallowed here.
bool LocationPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

void LocationPickerDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A dialog of 1000 x 500 gives w = min(600, 968) = 600 and h = min(600, 468) = 468, placed at
    // (200, 16). The outer max() stops a window narrower than both margins from giving a negative
    // size.
    const int w = std::max(0, std::min(kMaxSide, width() - 2 * kWindowMargin));
    const int h = std::max(0, std::min(kMaxSide, height() - 2 * kWindowMargin));
    m_surface->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    // Rounded corners that clip the map as well.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, w, h), kCornerRadius, kCornerRadius);
    // A mask clips child widgets too, but in whole pixels, so its edge is stepped. paintEvent()
    // draws a smooth plate of the same radius underneath; keep the two shapes equal.
    m_surface->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void LocationPickerDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138)); // the barrier: black at 54 %
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::scheme().surfaceContainerHigh);
    painter.drawRoundedRect(QRectF(m_surface->geometry()), kCornerRadius, kCornerRadius);
}

// Presses that no child widget takes arrive here too, so the position decides: outside the surface
// means cancel, inside goes on to the base class.
void LocationPickerDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_surface->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

LocationPickerDialog *LocationPickerDialog::open(QWidget *parent, const MapSettings &settings, Answer initial,
                                                 const QObject *context, std::function<void(Answer)> onAnswer)
{
    auto *dialog = new LocationPickerDialog(parent, settings, initial);
    // Registered before the dialog opens, so the callback is in place by the time the user can
    // answer. With an empty onAnswer the dialog still opens.
    if (onAnswer)
        whenAnswered(dialog, context, &LocationPickerDialog::selected, std::move(onAnswer));
    // The qualified name is needed because the static open() of this class hides the one of
    // QDialog.
    dialog->QDialog::open();
    return dialog;
}

// Awaitable counterpart of open(). The settings are copied into the dialog, so the caller's need
// not outlive the call.
QCoro::Task<LocationPickerDialog::Answer> LocationPickerDialog::show(QWidget *parent, MapSettings settings,
                                                                     Answer initial)
{
    return awaitAnswer(new LocationPickerDialog(parent, settings, initial), &LocationPickerDialog::selected);
}
