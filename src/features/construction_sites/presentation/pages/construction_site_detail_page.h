#pragma once
#include "core/map/map_settings.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class ConstructionSiteListCubit;
class MapView;
class QFrame;
class QToolButton;
class QVBoxLayout;
class Router;
class SiteIconChip;

// The page at /construction-sites/:id: everything stored about the site it was given, with a
// small map. It loads nothing; it deletes through its route's own, never-loaded list cubit.
class ConstructionSiteDetailPage : public QWidget
{
    Q_OBJECT
public:
    ConstructionSiteDetailPage(ConstructionSiteModel site, std::shared_ptr<ConstructionSiteListCubit> cubit,
                               Router &router, MapSettings mapSettings = MapSettings::fromBuild(),
                               QWidget *parent = nullptr);

    const ConstructionSiteModel &site() const { return m_site; }
    // The value of the row with that label; none when the page shows no such row.
    std::optional<QString> rowValue(const QString &label) const;
    // The section headings in screen order.
    QStringList headings() const;
    // The responsible user's name, or the muted text when none is assigned.
    QString responsibleText() const;
    QList<SiteIconChip *> chips() const;
    MapView *map() const { return m_map; }
    QFrame *clientCard() const { return m_clientCard; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    bool isDeleting() const { return m_deleting; }

    void openEdit();
    void openClient();
    // Asks first; the page closes only once the server has deleted the record.
    void askDelete();

private:
    void buildContent(QVBoxLayout *column);
    QCoro::Task<> confirmAndDelete();
    void setDeleting(bool deleting);

    ConstructionSiteModel m_site;
    std::shared_ptr<ConstructionSiteListCubit> m_cubit;
    Router &m_router;
    MapView *m_map = nullptr;
    QFrame *m_clientCard = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    QWidget *m_responsible = nullptr;
    bool m_deleting = false;
};
