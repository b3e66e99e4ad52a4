/*
 * Turns containers into cards and shows them in a list, or an empty panel when there are none.
 * setContainers keeps the containers and the card rows in step, so a tapped row number leads back
 * to its container, which is passed on with containerTapped.
 */
#include "features/containers/presentation/widgets/container_list_content.h"

#include "core/theme/status_colors.h"
#include "core/widgets/card_content.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/narrow_body.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Blue or orange fill tells home from away. The second line names the home yard, the site's
// nickname, or "Unbekannt" when an away container has no site record.
CardSpec containerCard(const ContainerModel &container)
{
    const StatusShades colors = categoryColors(containerCategory(container.containerType));
    CardSpec card;
    card.avatarIcon = u"inventory_2"_s;
    card.avatarTint = Qt::white;
    card.avatarFill = container.isAtHomebase ? containerHomeBlue : containerAwayOrange;
    card.title = container.identifier;
    if (container.ownership == ContainerOwnership::customer)
        card.titleTags = {CardChip{u"Kunde"_s, tinted(customerPurple, 0.15), customerPurple}};
    QString details = container.volumeDisplay();
    if (container.wasteType)
        details += u" · "_s + displayName(*container.wasteType);
    QString place = homeYardText;
    if (!container.isAtHomebase)
        place = container.currentSite ? container.currentSite->nickname : u"Unbekannt"_s;
    card.subtitles = {details, place};
    card.subtitleTags = {{CardChip{displayName(container.containerType), colors.light, colors.dark}}};
    // Matched to the subtitles by position: the empty entry leaves the details line without an
    // icon, so the symbol lands on the place line.
    card.subtitleIcons = {QString(), container.isAtHomebase ? u"home"_s : u"location_city"_s};
    card.trailingIcon = u"chevron_right"_s;
    return card;
}

ContainerListContent::ContainerListContent(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget;
    m_list = new CardListView;
    m_list->setAccessibleName(u"Container"_s);
    m_faces->addWidget(new NarrowBody(m_list));
    m_empty = new EmptyPanel(u"inventory_2"_s, u"Keine Container vorhanden"_s);
    m_faces->addWidget(m_empty);
    layout->addWidget(m_faces);
    connect(m_list, &CardListView::tapped, this, [this](int row) {
        // Ignores a row outside the stored list, which at would not tolerate.
        if (row >= 0 && row < m_containers.size())
            Q_EMIT containerTapped(m_containers.at(row));
    });
    // Puts the empty panel in front until containers arrive.
    setContainers({});
}

// Replaces both the stored list and the rows, in the same order; changing only one would make a
// tap open the wrong container.
void ContainerListContent::setContainers(const QList<ContainerModel> &containers)
{
    m_containers = containers;
    QList<CardListModel::Row> rows;
    rows.reserve(containers.size());
    for (const auto &container : containers)
        rows.append({container.id, containerCard(container)});
    m_list->cardModel()->setRows(std::move(rows));
    // Page 0 is the NarrowBody around the list, which has no member of its own. The cast gives
    // both branches the same pointer type.
    m_faces->setCurrentWidget(containers.isEmpty() ? static_cast<QWidget *>(m_empty) : m_faces->widget(0));
}

bool ContainerListContent::showsEmpty() const
{
    return m_faces->currentWidget() == m_empty;
}
