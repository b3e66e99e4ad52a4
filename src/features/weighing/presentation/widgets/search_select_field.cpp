#include "features/weighing/presentation/widgets/search_select_field.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace
{

const QString kNotPicked = QStringLiteral("Bitte aus der Liste auswählen");
constexpr int kGap = 4; // between the field and the panel
constexpr int kRowHeight = 40;

QVariant normalized(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value : QVariant();
}

} // namespace

SearchSelectField::SearchSelectField(const QString &key, const QString &label, bool required, QWidget *parent)
    : FormField(key, label, parent), m_required(required)
{
    const QColor iconColor = AppTheme::scheme().onSurfaceVariant;
    m_line = new QLineEdit(this);
    m_line->setAccessibleName(label);
    m_line->installEventFilter(this);

    // The clear button sits inside the outline, at the end of the text.
    m_clear = new QToolButton(m_line);
    m_clear->setIcon(Icons::icon(QStringLiteral("clear"), iconColor, 20));
    m_clear->setIconSize(QSize(20, 20));
    m_clear->setToolTip(QStringLiteral("Auswahl löschen"));
    m_clear->setAccessibleName(m_clear->toolTip());
    m_clear->setFocusPolicy(Qt::TabFocus);
    m_clear->setCursor(Qt::ArrowCursor);
    auto *inside = new QHBoxLayout(m_line);
    inside->setContentsMargins(0, 0, 4, 0);
    inside->addStretch();
    inside->addWidget(m_clear, 0, Qt::AlignVCenter);
    m_line->setTextMargins(0, 0, m_clear->sizeHint().width(), 0);
    setControlRow(m_line);

    m_panel = new QListWidget(this);
    m_panel->setObjectName(QStringLiteral("searchSelectPanel"));
    m_panel->setAccessibleName(label);
    // Clicking a row must leave the focus in the editor.
    m_panel->setFocusPolicy(Qt::NoFocus);
    m_panel->setSelectionMode(QAbstractItemView::SingleSelection);
    m_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panel->setTextElideMode(Qt::ElideRight);
    m_panel->setWordWrap(false);
    m_panel->setUniformItemSizes(true);
    m_panel->setMouseTracking(true);
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    QColor shade = AppTheme::scheme().shadow;
    shade.setAlphaF(0.30f);
    shadow->setColor(shade);
    m_panel->setGraphicsEffect(shadow);
    m_panel->hide();
    connect(m_panel, &QListWidget::clicked, this, [this](const QModelIndex &index) { pickRow(index.row()); });

    connect(m_line, &QLineEdit::textEdited, this, &SearchSelectField::userEdited);
    connect(m_line, &QLineEdit::textChanged, this, [this] {
        refreshMatches();
        updatePanel();
    });
    connect(m_clear, &QToolButton::clicked, this, &SearchSelectField::clearPick);

    setValidators({[this](const QVariant &) -> std::optional<QString> {
        if (!m_selected.isNull())
            return std::nullopt;
        if (m_required || !m_line->text().isEmpty())
            return kNotPicked;
        return std::nullopt;
    }});
    refreshMatches();
}

SearchSelectField::~SearchSelectField()
{
    // While open, the panel belongs to the window, which may outlive the field. It may also be
    // delivering the click whose pick made the screen drop this field: delete it once that is done.
    if (m_panel && m_panel->parent() != this) {
        m_panel->hide();
        m_panel->deleteLater();
    }
}

void SearchSelectField::setItems(QList<SearchSelectItem> items)
{
    m_items = std::move(items);
    m_lowerTexts.clear();
    m_lowerTexts.reserve(m_items.size());
    for (const auto &item : std::as_const(m_items))
        m_lowerTexts.append(item.text.toLower());
    // A pick whose entry arrives only now (or whose text changed) shows that entry's text; the text
    // of a pick is never the operator's own typing, so nothing typed is lost.
    if (!m_selected.isNull() && indexOf(m_selected) >= 0 && m_line->text() != textOf(m_selected))
        showSelectedText();
    refreshMatches();
    updatePanel();
}

void SearchSelectField::setSelected(const QVariant &value)
{
    const QVariant next = normalized(value);
    if (next == m_selected)
        return;
    m_selected = next;
    if (!wasShown()) {
        // Not drawn yet: the field simply starts with the pick's text.
        showSelectedText();
        return;
    }
    if (next.isNull() && m_line->hasFocus())
        return; // the operator's typing dropped the pick; keep it
    QTimer::singleShot(0, this, [this, next] {
        if (m_selected == next)
            showSelectedText();
    });
}

QStringList SearchSelectField::matchTexts() const
{
    QStringList texts;
    texts.reserve(m_matches.size());
    for (const int index : m_matches)
        texts.append(m_items.at(index).text);
    return texts;
}

QWidget *SearchSelectField::popup() const
{
    return m_panel;
}

void SearchSelectField::applyValue(const QVariant &value)
{
    m_selected = normalized(value);
    showSelectedText();
}

QWidget *SearchSelectField::control() const
{
    return m_line;
}

int SearchSelectField::indexOf(const QVariant &value) const
{
    return indexOfValue(m_items, value);
}

QString SearchSelectField::textOf(const QVariant &value) const
{
    const int index = indexOf(value);
    return index < 0 ? QString() : m_items.at(index).text;
}

void SearchSelectField::showSelectedText()
{
    // A pick shown from outside closes the list as a pick of the operator's would.
    m_dismissed = !m_selected.isNull();
    const QString text = textOf(m_selected);
    if (m_line->text() != text) {
        m_line->setText(text);
        // read from its start, as the form's other fields show what was put in from outside
        if (!m_line->hasFocus())
            m_line->setCursorPosition(0);
    } else {
        updatePanel();
    }
}

void SearchSelectField::userEdited(const QString &text)
{
    m_dismissed = false;
    updatePanel();
    // last: whoever hears of the drop may replace this field
    if (!m_selected.isNull() && text != textOf(m_selected))
        setPick(QVariant());
}

void SearchSelectField::clearPick()
{
    m_dismissed = false;
    m_line->clear();
    setPick(QVariant());
}

void SearchSelectField::pickRow(int row)
{
    if (!m_panel || row < 0 || row >= m_panel->count())
        return;
    const int index = m_panel->item(row)->data(Qt::UserRole).toInt();
    if (index < 0 || index >= m_items.size())
        return;
    const SearchSelectItem item = m_items.at(index);
    m_dismissed = true;
    hidePanel();
    m_line->setText(item.text);
    setPick(item.value);
}

void SearchSelectField::setPick(const QVariant &value)
{
    const bool changed = value != m_selected;
    m_selected = value;
    if (changed)
        notifyChanged();
    Q_EMIT picked(value);
}

void SearchSelectField::refreshMatches()
{
    const QString needle = m_line->text().toLower();
    m_matches.clear();
    for (int i = 0; i < m_lowerTexts.size() && m_matches.size() < maxMatches; ++i)
        if (m_lowerTexts.at(i).contains(needle))
            m_matches.append(i);
    m_listStale = true;
}

void SearchSelectField::updatePanel()
{
    // While the editor has the focus, moves of the field are followed even with the list closed, so
    // that it comes back when a scroll brings the field into sight again.
    if (m_line->hasFocus() && isVisible()) {
        if (m_watched.isEmpty())
            watchAncestors();
    } else {
        unwatchAncestors();
    }
    const bool wanted = m_line->hasFocus() && !m_dismissed && !m_matches.isEmpty() && isEnabled() &&
                        isVisible() && !m_line->visibleRegion().isEmpty();
    if (!wanted) {
        hidePanel();
        return;
    }
    QWidget *host = window();
    if (m_panel->parentWidget() != host) {
        m_panel->setParent(host);
        m_listStale = true;
    }
    if (m_listStale)
        fillList();
    placePanel();
    m_panel->show();
    m_panel->raise();
}

void SearchSelectField::hidePanel()
{
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
}

void SearchSelectField::placePanel()
{
    QWidget *host = m_panel->parentWidget();
    const QRect field(m_line->mapTo(host, QPoint(0, 0)), m_line->size());
    const int below = host->height() - field.bottom() - 1 - kGap;
    const int above = field.top() - kGap;
    // Below the field, or above it where the window has more room there.
    if (below >= panelHeight || below >= above) {
        m_panel->setGeometry(field.left(), field.bottom() + 1 + kGap, field.width(),
                             qMin(panelHeight, below));
    } else {
        const int height = qMin(panelHeight, above);
        m_panel->setGeometry(field.left(), field.top() - kGap - height, field.width(), height);
    }
}

void SearchSelectField::fillList()
{
    m_panel->clear();
    for (const int index : std::as_const(m_matches)) {
        auto *row = new QListWidgetItem(m_items.at(index).text, m_panel);
        row->setData(Qt::UserRole, index);
        row->setToolTip(m_items.at(index).text);
        // No width of its own: every row is as wide as the panel, and a long text is elided.
        row->setSizeHint(QSize(0, kRowHeight));
    }
    m_panel->setCurrentRow(-1);
    m_panel->scrollToTop();
    m_listStale = false;
}

void SearchSelectField::watchAncestors()
{
    unwatchAncestors();
    for (QWidget *widget = this; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        if (widget->isWindow())
            break;
    }
}

void SearchSelectField::unwatchAncestors()
{
    for (const auto &widget : std::as_const(m_watched))
        if (widget)
            widget->removeEventFilter(this);
    m_watched.clear();
}

bool SearchSelectField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_line) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_dismissed = false;
            updatePanel();
            break;
        case QEvent::FocusOut:
            hidePanel();
            unwatchAncestors();
            break;
        case QEvent::MouseButtonPress:
            if (m_dismissed) {
                m_dismissed = false;
                QTimer::singleShot(0, this, &SearchSelectField::updatePanel);
            }
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (handleKey(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        default:
            break;
        }
        return FormField::eventFilter(watched, event);
    }
    // An ancestor moved (a scroll area scrolled), changed size or was reparented.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        updatePanel();
        break;
    case QEvent::ParentChange:
        // another window may hold the field now: look again once the move is done
        hidePanel();
        unwatchAncestors();
        QTimer::singleShot(0, this, &SearchSelectField::updatePanel);
        break;
    default:
        break;
    }
    return FormField::eventFilter(watched, event);
}

bool SearchSelectField::handleKey(QKeyEvent *event)
{
    const bool open = m_panel && m_panel->isVisible();
    const int key = event->key();
    const bool navigation = key == Qt::Key_Down || key == Qt::Key_Up;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool escape = key == Qt::Key_Escape;
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep these keys from the window's shortcuts (a dialog's Escape) while the list is open.
        if (open && (navigation || escape || (enter && m_panel->currentRow() >= 0))) {
            event->accept();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Down) {
        if (!open) {
            m_dismissed = false;
            updatePanel();
            if (!m_panel->isVisible())
                return false;
        }
        m_panel->setCurrentRow(qMin(m_panel->currentRow() + 1, m_panel->count() - 1));
        return true;
    }
    if (!open)
        return false;
    if (key == Qt::Key_Up) {
        m_panel->setCurrentRow(qMax(m_panel->currentRow() - 1, 0));
        return true;
    }
    if (enter && m_panel->currentRow() >= 0) {
        pickRow(m_panel->currentRow());
        return true;
    }
    if (escape) {
        m_dismissed = true;
        hidePanel();
        return true;
    }
    return false;
}

void SearchSelectField::showEvent(QShowEvent *event)
{
    FormField::showEvent(event);
    updatePanel();
}

void SearchSelectField::hideEvent(QHideEvent *event)
{
    hidePanel();
    unwatchAncestors();
    FormField::hideEvent(event);
}

void SearchSelectField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        updatePanel();
    FormField::changeEvent(event);
}
