#pragma once
#include "core/state/cubit.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ConstructionSiteRepository;

struct ConstructionSiteListInitial {
    bool operator==(const ConstructionSiteListInitial &) const = default;
};
struct ConstructionSiteListLoading {
    bool operator==(const ConstructionSiteListLoading &) const = default;
};
struct ConstructionSiteListLoaded {
    QList<ConstructionSiteModel> sites;
    bool operator==(const ConstructionSiteListLoaded &) const = default;
};
struct ConstructionSiteListError {
    QString message;
    bool operator==(const ConstructionSiteListError &) const = default;
};

using ConstructionSiteListState = std::variant<ConstructionSiteListInitial, ConstructionSiteListLoading,
                                               ConstructionSiteListLoaded, ConstructionSiteListError>;

// What the list's search keeps: every site for an empty query; otherwise those whose nickname,
// street, city or expanded client's display name, lower-cased, contains the lower-cased query
// (not trimmed). The order stays.
QList<ConstructionSiteModel> filterSites(const QList<ConstructionSiteModel> &sites, const QString &query);

// All construction sites, and deleting one.
class ConstructionSiteListCubit : public Cubit<ConstructionSiteListState>
{
    Q_OBJECT
public:
    explicit ConstructionSiteListCubit(std::shared_ptr<ConstructionSiteRepository> repository);

    QCoro::Task<> loadSites();
    // Waits for the server: none when the record is gone, otherwise the text to show (the
    // server's own message when it gave one). A refusal also moves to the error state. After a
    // deletion a list that was loaded is read again; a never-loaded one (a detail page's) has
    // nothing to refresh.
    QCoro::Task<std::optional<QString>> deleteSite(QString id);

private:
    std::shared_ptr<ConstructionSiteRepository> m_repository;
    bool m_listed = false; // loadSites ran at least once
};
