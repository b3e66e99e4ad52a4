#include "core/widgets/app_scaffold.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/divider.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace
{

constexpr int kSettingsIndex = 9;
constexpr int kMoreEntry = 4;

// Bar entry of each section; the sections without an entry of their own live behind "Mehr".
int barIndexFor(int selectedIndex)
{
    switch (selectedIndex) {
    case 0:
    case 1:
    case 2:
        return selectedIndex;
    case 4:
        return 3;
    default:
        return kMoreEntry;
    }
}

struct BarEntry {
    QString label;
    QString icon;
    int section; // -1: opens the drawer
};

const QList<BarEntry> &barTable()
{
    static const QList<BarEntry> table{
        {QStringLiteral("Karte"), QStringLiteral("map"), 0},
        {QStringLiteral("Kunden"), QStringLiteral("people"), 1},
        {QStringLiteral("Baustellen"), QStringLiteral("location_city"), 2},
        {QStringLiteral("Container"), QStringLiteral("inventory_2"), 4},
        {QStringLiteral("Mehr"), QStringLiteral("more_horiz"), -1},
    };
    return table;
}

const QList<int> &drawerSectionTable()
{
    static const QList<int> table{3, 5, 6, 7, 8};
    return table;
}

QLabel *emblem(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(QStringLiteral("construction"), AppTheme::scheme().primary, 32));
    label->setFixedSize(32, 32);
    label->setAccessibleName(QStringLiteral("Brantel"));
    return label;
}

QLabel *productName(const QString &objectName, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("Brantel"), parent);
    label->setObjectName(objectName);
    label->setFont(AppFonts::text(pixelSize, QFont::Bold));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, AppTheme::scheme().primary);
    label->setPalette(p);
    return label;
}

void fillBackground(QWidget *widget, const QColor &color)
{
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
}

} // namespace

// One destination: an icon in a pill-shaped indicator and its label, drawn in the Material 3 forms
// of the rail (label below), the bar (label below, wider pill) and the drawer (one row).
class AppScaffold::NavEntry : public QAbstractButton
{
public:
    enum class Kind { Rail, Bar, Drawer };

    NavEntry(Kind kind, QString label, QString icon, QWidget *parent)
        : QAbstractButton(parent), m_kind(kind), m_icon(std::move(icon))
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true); // screen readers read the selection as the checked state
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        switch (m_kind) {
        case Kind::Rail:
            setFixedHeight(60);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            break;
        case Kind::Bar:
            setFixedHeight(80);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            break;
        case Kind::Drawer:
            setFixedHeight(56);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            break;
        }
    }

    void setSelected(bool selected)
    {
        setChecked(selected);
        update();
    }
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override
    {
        switch (m_kind) {
        case Kind::Rail:
            return {80, 60};
        case Kind::Bar:
            return {72, 80};
        case Kind::Drawer:
            return {280, 56};
        }
        return {};
    }

protected:
    // The selection is the frame's, never the click's.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &c = AppTheme::scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isSelected();

        QRectF pill;
        QColor indicator;
        QColor iconColor;
        QColor labelColor;
        QFont labelFont;
        QRectF labelRect;
        QRectF iconRect;
        int labelFlags = Qt::AlignHCenter | Qt::AlignTop;
        switch (m_kind) {
        case Kind::Rail:
            pill = QRectF((width() - 56) / 2.0, 4, 56, 32);
            iconRect = QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
            labelRect = QRectF(0, 40, width(), 18);
            indicator = c.primaryContainer;
            iconColor = selected ? c.primary : c.onSurfaceVariant;
            labelColor = selected ? c.primary : c.onSurfaceVariant;
            labelFont = AppFonts::text(12, selected ? QFont::DemiBold : QFont::Medium);
            break;
        case Kind::Bar:
            pill = QRectF((width() - 64) / 2.0, 12, 64, 32);
            iconRect = QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
            labelRect = QRectF(0, 48, width(), 18);
            indicator = c.secondaryContainer;
            iconColor = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
            labelColor = selected ? c.onSurface : c.onSurfaceVariant;
            labelFont = AppFonts::text(12, selected ? QFont::DemiBold : QFont::Medium);
            break;
        case Kind::Drawer:
            pill = QRectF(0, 0, width(), height());
            iconRect = QRectF(16, (height() - 24) / 2.0, 24, 24);
            labelRect = QRectF(56, 0, width() - 72, height());
            labelFlags = Qt::AlignLeft | Qt::AlignVCenter;
            indicator = c.secondaryContainer;
            iconColor = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
            labelColor = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
            labelFont = AppFonts::text(14, QFont::DemiBold);
            break;
        }

        const qreal radius = pill.height() / 2.0;
        painter.setPen(Qt::NoPen);
        if (selected) {
            painter.setBrush(indicator);
            painter.drawRoundedRect(pill, radius, radius);
        }
        const qreal stateLayer = isDown() ? 0.12 : (underMouse() ? 0.08 : 0.0);
        if (stateLayer > 0) {
            QColor layer = c.onSurface;
            layer.setAlphaF(stateLayer);
            painter.setBrush(layer);
            painter.drawRoundedRect(pill, radius, radius);
        }
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(c.secondary, 2));
            painter.drawRoundedRect(pill.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }

        const QPixmap glyph = Icons::pixmap(
            m_icon, iconColor, 24, selected ? IconStyle::Filled : IconStyle::Outlined, devicePixelRatioF());
        painter.drawPixmap(iconRect.topLeft(), glyph);

        painter.setPen(labelColor);
        painter.setFont(labelFont);
        const QString shown =
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, qRound(labelRect.width()));
        painter.drawText(labelRect, labelFlags, shown);
    }

private:
    Kind m_kind;
    QString m_icon;
};

// The modal drawer of the bar layout: a scrim over the whole frame and the sheet at the start edge.
class AppScaffold::DrawerOverlay : public QWidget
{
public:
    explicit DrawerOverlay(AppScaffold *scaffold) : QWidget(scaffold), m_scaffold(scaffold)
    {
        setFocusPolicy(Qt::StrongFocus);
        sheet = new QWidget(this);
        sheet->setObjectName(QStringLiteral("navigationDrawer"));
        fillBackground(sheet, AppTheme::scheme().surfaceContainerLow);
        hide();
    }

    void place()
    {
        setGeometry(m_scaffold->rect());
        const int width = qMax(0, qMin(360, this->width() - 56));
        sheet->setGeometry(0, 0, width, height());
    }

    QWidget *sheet;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor scrim = AppTheme::scheme().scrim;
        scrim.setAlphaF(0.32f);
        painter.fillRect(rect(), scrim);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (!sheet->geometry().contains(event->position().toPoint()))
            m_scaffold->closeDrawer();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            m_scaffold->closeDrawer();
        else
            QWidget::keyPressEvent(event);
    }

private:
    AppScaffold *m_scaffold;
};

const QList<AppScaffold::Section> &AppScaffold::sections()
{
    static const QList<Section> table{
        {QStringLiteral("Karte"), QStringLiteral("/dashboard"), QStringLiteral("map")},
        {QStringLiteral("Kunden"), QStringLiteral("/clients"), QStringLiteral("people")},
        {QStringLiteral("Baustellen"), QStringLiteral("/construction-sites"),
         QStringLiteral("location_city")},
        {QStringLiteral("Flotte"), QStringLiteral("/fleet"), QStringLiteral("local_shipping")},
        {QStringLiteral("Container"), QStringLiteral("/containers"), QStringLiteral("inventory_2")},
        {QStringLiteral("Touren"), QStringLiteral("/tours"), QStringLiteral("route")},
        {QStringLiteral("Aufträge"), QStringLiteral("/orders"), QStringLiteral("description")},
        {QStringLiteral("Waage"), QStringLiteral("/weighing"), QStringLiteral("scale")},
        {QStringLiteral("Preise"), QStringLiteral("/pricing"), QStringLiteral("euro")},
        {QStringLiteral("Einstellungen"), QStringLiteral("/settings"), QStringLiteral("settings")},
    };
    return table;
}

AppScaffold::AppScaffold(QWidget *content, int selectedIndex, ShellHooks hooks, QWidget *parent)
    : QWidget(parent), m_content(content ? content : new QWidget), m_selectedIndex(selectedIndex),
      m_hooks(std::move(hooks))
{
    fillBackground(this, AppTheme::scheme().surface);
    m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    m_box->addWidget(m_content, 1);
    m_layout = wantedLayout();
    rebuild();
    watchWindow();
}

AppScaffold::~AppScaffold()
{
    if (m_watchedWindow && m_watchedWindow != this)
        m_watchedWindow->removeEventFilter(this);
}

AppScaffold::Layout AppScaffold::wantedLayout() const
{
    return window()->width() > kRailAbove ? Layout::Rail : Layout::Bar;
}

void AppScaffold::watchWindow()
{
    QWidget *current = window();
    if (current == m_watchedWindow)
        return;
    if (m_watchedWindow && m_watchedWindow != this)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = current;
    if (current != this)
        current->installEventFilter(this);
}

void AppScaffold::updateLayout()
{
    if (m_drawer)
        m_drawer->place();
    if (wantedLayout() != m_layout) {
        m_layout = wantedLayout();
        rebuild();
    }
}

void AppScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

bool AppScaffold::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        watchWindow();
        updateLayout();
    }
    return handled;
}

bool AppScaffold::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateLayout();
    return QWidget::eventFilter(watched, event);
}

void AppScaffold::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    applySelection();
}

void AppScaffold::refresh()
{
    rebuild();
}

void AppScaffold::clearNavigation()
{
    m_railEntries.clear();
    m_barEntries.clear();
    m_drawerEntries.clear();
    m_drawerSections.clear();
    m_railSignOut = nullptr;
    delete m_navigation;
    m_navigation = nullptr;
    delete m_divider;
    m_divider = nullptr;
    delete m_drawer;
    m_drawer = nullptr;
}

void AppScaffold::rebuild()
{
    const bool drawerWasOpen = isDrawerOpen();
    clearNavigation();
    m_admin = m_hooks.isAdmin && m_hooks.isAdmin();
    if (m_layout == Layout::Rail) {
        m_box->setDirection(QBoxLayout::LeftToRight);
        m_navigation = buildRail();
        m_divider = new Divider(Qt::Vertical, this);
        m_box->insertWidget(0, m_navigation);
        m_box->insertWidget(1, m_divider);
    } else {
        m_box->setDirection(QBoxLayout::TopToBottom);
        m_navigation = buildBar();
        m_box->addWidget(m_navigation);
        buildDrawer();
        if (drawerWasOpen)
            openDrawer();
    }
    applySelection();
}

int AppScaffold::railEntryCount() const
{
    return m_admin ? kSettingsIndex + 1 : kSettingsIndex;
}

QWidget *AppScaffold::buildRail()
{
    auto *rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("navigationRail"));
    fillBackground(rail, AppTheme::scheme().surfaceContainerLow);

    // Wide enough for the longest label, at least the 80 of the Material rail.
    const QFontMetrics metrics(AppFonts::text(12, QFont::DemiBold));
    int width = 80;
    for (int i = 0; i < railEntryCount(); ++i)
        width = qMax(width, metrics.horizontalAdvance(sections().at(i).label) + 20);
    rail->setFixedWidth(width);

    auto *column = new QVBoxLayout(rail);
    column->setContentsMargins(0, 16, 0, 12);
    column->setSpacing(0);
    column->addWidget(emblem(rail), 0, Qt::AlignHCenter);
    column->addSpacing(2);
    column->addWidget(productName(QStringLiteral("railProductName"), 11, rail), 0, Qt::AlignHCenter);
    column->addSpacing(20);

    // The entries scroll when the window is too short for all of them.
    auto *scroll = new QScrollArea(rail);
    scroll->setObjectName(QStringLiteral("navigationRailEntries"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    auto *entries = new QWidget;
    entries->setObjectName(QStringLiteral("navigationRailList"));
    fillBackground(entries, AppTheme::scheme().surfaceContainerLow);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    for (int i = 0; i < railEntryCount(); ++i) {
        const Section &section = sections().at(i);
        auto *entry = new NavEntry(NavEntry::Kind::Rail, section.label, section.icon, entries);
        connect(entry, &QAbstractButton::clicked, this, [this, path = section.path] { navigate(path); });
        list->addWidget(entry);
        m_railEntries.append(entry);
    }
    list->addStretch();
    scroll->setWidget(entries);
    column->addWidget(scroll, 1);

    auto *signOut = makeIconButton(QStringLiteral("logout"), QStringLiteral("Abmelden"), rail);
    connect(signOut, &QToolButton::clicked, this, &AppScaffold::confirmSignOut);
    column->addSpacing(8);
    column->addWidget(signOut, 0, Qt::AlignHCenter);
    m_railSignOut = signOut;
    return rail;
}

QWidget *AppScaffold::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("navigationBar"));
    fillBackground(bar, AppTheme::scheme().surfaceContainer);
    bar->setFixedHeight(80);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const BarEntry &item : barTable()) {
        auto *entry = new NavEntry(NavEntry::Kind::Bar, item.label, item.icon, bar);
        if (item.section < 0)
            connect(entry, &QAbstractButton::clicked, this, &AppScaffold::openDrawer);
        else
            connect(entry, &QAbstractButton::clicked, this,
                    [this, path = sections().at(item.section).path] { navigate(path); });
        row->addWidget(entry, 1);
        m_barEntries.append(entry);
    }
    return bar;
}

void AppScaffold::buildDrawer()
{
    m_drawer = new DrawerOverlay(this);
    QWidget *sheet = m_drawer->sheet;
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 16);
    header->setSpacing(12);
    header->addWidget(emblem(sheet));
    header->addWidget(productName(QStringLiteral("drawerProductName"), 22, sheet));
    header->addStretch();
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, sheet));
    column->addSpacing(8);

    m_drawerSections = drawerSectionTable();
    if (m_admin)
        m_drawerSections.append(kSettingsIndex);
    for (int index : m_drawerSections) {
        const Section &section = sections().at(index);
        auto *entry = new NavEntry(NavEntry::Kind::Drawer, section.label, section.icon, sheet);
        connect(entry, &QAbstractButton::clicked, this, [this, path = section.path] {
            closeDrawer();
            navigate(path);
        });
        column->addWidget(entry);
        m_drawerEntries.append(entry);
    }
    column->addStretch(1);
    column->addWidget(new Divider(Qt::Horizontal, sheet));
    column->addSpacing(8);
    auto *signOut =
        new NavEntry(NavEntry::Kind::Drawer, QStringLiteral("Abmelden"), QStringLiteral("logout"), sheet);
    connect(signOut, &QAbstractButton::clicked, this, [this] {
        closeDrawer();
        confirmSignOut();
    });
    column->addWidget(signOut);
    m_drawerEntries.append(signOut);
}

void AppScaffold::applySelection()
{
    const int railSelected = qBound(0, m_selectedIndex, railEntryCount() - 1);
    for (int i = 0; i < m_railEntries.size(); ++i)
        m_railEntries[i]->setSelected(i == railSelected);
    const int barSelected = barIndexFor(m_selectedIndex);
    for (int i = 0; i < m_barEntries.size(); ++i)
        m_barEntries[i]->setSelected(i == barSelected);
    for (int i = 0; i < m_drawerEntries.size(); ++i)
        m_drawerEntries[i]->setSelected(i < m_drawerSections.size() &&
                                        m_drawerSections[i] == m_selectedIndex);
}

void AppScaffold::navigate(const QString &path)
{
    // Later, not now: the router may delete this frame, and the entry that was pressed with it.
    QTimer::singleShot(0, this, [this, path] {
        if (m_hooks.go)
            m_hooks.go(path);
    });
}

void AppScaffold::confirmSignOut()
{
    if (m_signOutDialog)
        return;
    // The answer comes after the dialog has closed; signing out may tear down this frame.
    m_signOutDialog =
        ConfirmDialog::ask(this, QStringLiteral("Wirklich abmelden?"), QString(), QStringLiteral("Abmelden"),
                           QStringLiteral("Abbrechen"), false, [signOut = m_hooks.signOut](bool confirmed) {
                               if (confirmed && signOut)
                                   signOut();
                           });
}

void AppScaffold::openDrawer()
{
    if (!m_drawer)
        return;
    m_drawer->place();
    m_drawer->show();
    m_drawer->raise();
    m_drawer->setFocus(Qt::PopupFocusReason);
}

void AppScaffold::closeDrawer()
{
    if (m_drawer)
        m_drawer->hide();
}

bool AppScaffold::isDrawerOpen() const
{
    return m_drawer && !m_drawer->isHidden();
}

namespace
{
template <typename Entries> QStringList labelsOf(const Entries &entries)
{
    QStringList labels;
    for (const auto *entry : entries)
        labels.append(entry->text());
    return labels;
}
template <typename Entries> QString selectedOf(const Entries &entries)
{
    for (const auto *entry : entries)
        if (entry->isChecked())
            return entry->text();
    return {};
}
} // namespace

QStringList AppScaffold::railEntries() const
{
    return labelsOf(m_railEntries);
}
QStringList AppScaffold::barEntries() const
{
    return labelsOf(m_barEntries);
}
QStringList AppScaffold::drawerEntries() const
{
    return labelsOf(m_drawerEntries);
}
QString AppScaffold::highlightedRailEntry() const
{
    return selectedOf(m_railEntries);
}
QString AppScaffold::highlightedBarEntry() const
{
    return selectedOf(m_barEntries);
}
QString AppScaffold::highlightedDrawerEntry() const
{
    return selectedOf(m_drawerEntries);
}

QAbstractButton *AppScaffold::entryButton(const QString &label) const
{
    for (const auto *list : {&m_railEntries, &m_barEntries, &m_drawerEntries})
        for (NavEntry *entry : *list)
            if (entry->text() == label)
                return entry;
    if (m_railSignOut && label == m_railSignOut->accessibleName())
        return m_railSignOut;
    return nullptr;
}
