#pragma once
// Where each page lives. The route tables (app/routes_*.cpp) are built from these names and the
// pages navigate with the helpers, so every path is spelt here and nowhere else. Header-only and
// free of any feature, so every feature and the app may include it.
#include <QString>
#include <QStringView>

namespace paths
{

// The segments the route tables nest below a family's path.
namespace segment
{
inline constexpr QStringView create = u"new";
inline constexpr QStringView id = u":id";
inline constexpr QStringView edit = u"edit";
inline constexpr QStringView builder = u"builder";
inline constexpr QStringView billing = u"billing";
inline constexpr QStringView flow = u"flow";

// "a/b" below the parent route.
inline QString join(QStringView first, QStringView second)
{
    return first.toString() + u'/' + second;
}
// ":id/edit": a form nested below the family without a detail route.
inline QString idEdit()
{
    return join(id, edit);
}
// "x/new" and "x/:id/edit" for a group below the family's path.
inline QString createIn(QStringView group)
{
    return join(group, create);
}
inline QString editIn(QStringView group)
{
    return join(group, idEdit());
}
} // namespace segment

// One record family: its list, its form for a new record, a record's page and its edit form.
struct RecordPaths {
    QStringView base;

    QString list() const { return base.toString(); }
    QString create() const { return segment::join(base, segment::create); }
    QString detail(const QString &id) const { return segment::join(base, id); }
    QString edit(const QString &id) const { return segment::join(base, id) + u'/' + segment::edit; }
    // The pattern of the edit route, for a table that names it whole.
    QString editPattern() const { return segment::join(base, segment::idEdit()); }
};

inline constexpr RecordPaths clients{u"/clients"};
inline constexpr RecordPaths constructionSites{u"/construction-sites"};
inline constexpr RecordPaths vehicles{u"/vehicles"};
inline constexpr RecordPaths equipment{u"/equipment"};
inline constexpr RecordPaths equipmentRentals{u"/equipment-rentals"};
inline constexpr RecordPaths containers{u"/containers"};
inline constexpr RecordPaths bookings{u"/bookings"};
inline constexpr RecordPaths tours{u"/tours"};
inline constexpr RecordPaths orders{u"/orders"};
inline constexpr RecordPaths weighing{u"/weighing"};
inline constexpr RecordPaths users{u"/users"};
// Articles have no list of their own (the price page shows them): only the two form routes.
inline constexpr RecordPaths articles{u"/articles"};

inline constexpr QStringView login = u"/login";
inline constexpr QStringView dashboard = u"/dashboard";
inline constexpr QStringView fleet = u"/fleet";
inline constexpr QStringView settings = u"/settings";

// The price page and the three price families below it.
inline constexpr QStringView pricing = u"/pricing";
namespace pricing_group
{
inline constexpr QStringView locations = u"locations";
inline constexpr QStringView trucks = u"trucks";
inline constexpr QStringView bulkGoods = u"bulk-goods";
} // namespace pricing_group
inline QString pricingCreate(QStringView group)
{
    return segment::join(pricing, segment::createIn(group));
}
inline QString pricingEdit(QStringView group, const QString &id)
{
    return segment::join(pricing, group) + u'/' + id + u'/' + segment::edit;
}

// The offer builder: empty, or opened on an offer (as a copy when the offer may not be edited).
inline QString orderBuilder()
{
    return segment::join(orders.base, segment::builder);
}
inline QString orderBuilder(const QString &offerId)
{
    return segment::join(orderBuilder(), offerId);
}
// The query key the builder route reads.
inline constexpr QStringView copyQuery = u"copy";
inline QString orderBuilderCopy(const QString &offerId)
{
    return orderBuilder(offerId) + u'?' + copyQuery + u"=true";
}

inline QString weighingBilling()
{
    return segment::join(weighing.base, segment::billing);
}

} // namespace paths
