// The price choice of a weigh-out over 2,000 bulk-goods prices: availablePrices and effectivePrice
// against plain loops over the same list that do the same filtering by hand, in the same run.
#include "bench/bench_support.h"
#include "bench/benchmark_times.h"
#include "features/weighing/domain/weighing_calculation.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

// 2,000 over 500 gives four versions of each material, so the index divided by kMaterials runs
// from 0 to 3.
constexpr int kPrices = 2000;
constexpr int kMaterials = 500;

// 500 materials in four versions: three dated starts (one in the future), some without start,
// every unit spelling, both directions and customer types, flat-rate groups with tiers.
const QList<BulkGoodsPriceModel> &prices()
{
    // Built on the first call and kept for the run. The benchmarks and plainEffective hold
    // references into this list.
    static const QList<BulkGoodsPriceModel> list = [] {
        const QStringList units{u"t"_s,         u"pro Tonne"_s, u"kg"_s,   u"m³"_s,
                                u"Pauschale"_s, u"Stück"_s,     u"Liter"_s};
        const QDateTime first(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
        QList<BulkGoodsPriceModel> out;
        out.reserve(kPrices);
        for (int i = 0; i < kPrices; ++i) {
            const int m = i % kMaterials;
            const int version = i / kMaterials;
            BulkGoodsPriceModel p;
            p.id = u"price%1"_s.arg(i, 10, 10, QChar(u'0'));
            p.name = u"Material %1"_s.arg(m, 3, 10, QChar(u'0'));
            // Versions 1 and 3 get a leading space and capitals, so " MATERIAL 002" and "Material
            // 002" match only after trimming and lowering.
            if (version % 2 == 1)
                p.name = u" "_s + p.name.toUpper();
            p.eakNumber = u"17 05 %1"_s.arg(m % 10, 2, 10, QChar(u'0'));
            p.direction = m % 2 == 0 ? BulkGoodsDirection::intake : BulkGoodsDirection::sale;
            p.customerType = m % 3 == 0 ? BulkGoodsCustomerType::private_ : BulkGoodsCustomerType::business;
            p.unit = units.at(m % units.size());
            p.price = m % 50 == 49 ? -1 : 5 + m * 0.1;
            // m % 20 below 4 makes m % 4 and m % 5 equal, so the group number fixes the limit:
            // "Gruppe 2" has 2000 kg throughout, and "Gruppe 0" has limit 0.
            if (m % 20 < 4) {
                p.flatRateGroup = u"Gruppe %1"_s.arg(m % 4);
                p.flatRateLimitKg = (m % 5) * 1000;
            }
            // Version 0 of every ninth material has no start. validFrom is filled in all the same,
            // so readers must test hasValidFrom first.
            p.hasValidFrom = version != 0 || m % 9 != 0;
            p.validFrom = version == 3 ? QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)
                                       : first.addDays(version * 90 + m % 30);
            out.append(p);
        }
        return out;
    }();
    return list;
}

// A company, to go with the business customer type that plainAvailable filters on.
ClientModel client()
{
    ClientModel c;
    c.id = u"client000000001"_s;
    c.isCompany = true;
    return c;
}

const QDateTime &now()
{
    // Fixed, so the choice does not depend on the day of the run: versions 0 to 2 have started by
    // then, version 3 starts in 2030.
    static const QDateTime moment(QDate(2025, 6, 1), QTime(12, 0));
    return moment;
}

// The first intake tier for business customers with a limit above 0: here i = 2, "Gruppe 2" up to
// 2000 kg. With no match it is a default model, whose empty id sameChoice rejects.
const BulkGoodsPriceModel &chosenTier()
{
    static const BulkGoodsPriceModel tier = [] {
        for (const auto &p : prices())
            if (!p.flatRateGroup.isEmpty() && p.flatRateLimitKg > 0 &&
                p.direction == BulkGoodsDirection::intake &&
                p.customerType == BulkGoodsCustomerType::business)
                return p;
        return BulkGoodsPriceModel{};
    }();
    return tier;
}

// 1500 kg, which fits the 2000 kg limit of the chosen tier.
constexpr double kNetTons = 1.5;

// The unit choice written out by hand.
QString plainBillingUnit(const QString &unit)
{
    QString w = unit.trimmed().toLower();
    // The size test comes first because at(3) needs a fourth character. "pro Tonne" loses its
    // prefix here and ends as "t".
    if (w.size() > 3 && w.startsWith(u"pro") && w.at(3).isSpace()) {
        qsizetype s = 4;
        while (s < w.size() && w.at(s).isSpace())
            ++s;
        w.remove(0, s);
    }
    if (w == u"t" || w == u"to" || w == u"tonne" || w == u"tonnen")
        return u"t"_s;
    if (w == u"kg" || w == u"kilogramm")
        return u"kg"_s;
    if (w == u"cbm" || w == u"m3" || w == u"m³")
        return u"m³"_s;
    if (w == u"pauschal" || w == u"pauschale")
        return u"pauschal"_s;
    if (w == u"stück" || w == u"st" || w == u"stk" || w == u"st.")
        return u"Stück"_s;
    // An unknown unit such as "Liter" gives an empty string, and plainAvailable drops the price.
    return {};
}

QList<BulkGoodsPriceModel> plainAvailable(const QList<BulkGoodsPriceModel> &all, const QDateTime &time)
{
    const QDate day = time.toLocalTime().date();
    // Pointers into `all` spare copying the models until the winners are known; `all` must stay
    // unchanged meanwhile.
    QList<const BulkGoodsPriceModel *> kept;
    // Maps a key to its position in `kept`. Positions hold because entries are appended or
    // replaced in place; the sort below ends that, and the map is not used after it.
    QHash<QString, qsizetype> byKey;
    for (const auto &p : all) {
        if (p.direction != BulkGoodsDirection::intake || p.customerType != BulkGoodsCustomerType::business)
            continue;
        if (!std::isfinite(p.price) || p.price < 0)
            continue;
        // Compares dates, not times, so a price starting later on the same day already counts.
        if (p.hasValidFrom && p.validFrom.date() > day)
            continue;
        const QString unit = plainBillingUnit(p.unit);
        if (unit.isEmpty())
            continue;
        // The billing unit goes into the key, not the spelling, so "t" and "pro Tonne" of one
        // material compete for one place.
        const QString key = p.name.trimmed().toLower() + u'|' + p.eakNumber + u'|' + unit;
        const auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            byKey.insert(key, kept.size());
            kept.append(&p);
            continue;
        }
        const BulkGoodsPriceModel *held = kept[*found];
        // A dated price beats an undated one, and a later start beats an earlier one. For material
        // 2, version 2 (2 July 2023) replaces version 1 (3 April 2023).
        const bool later = p.hasValidFrom && (!held->hasValidFrom || p.validFrom > held->validFrom);
        const bool earlier = held->hasValidFrom && (!p.hasValidFrom || held->validFrom > p.validFrom);
        // With neither later nor earlier the starts are equal or both absent; the smaller id then
        // wins, whatever the list order.
        if (later || (!earlier && p.id < held->id))
            kept[*found] = &p;
    }
    // Sorts by the name as written, case and leading space included; equal names keep the order in
    // which their keys first appeared.
    std::stable_sort(kept.begin(), kept.end(), [](auto *a, auto *b) { return a->name < b->name; });
    QList<BulkGoodsPriceModel> out;
    out.reserve(kept.size());
    for (const auto *p : std::as_const(kept))
        out.append(*p);
    return out;
}

// Returns a reference to `price` or to an element of `all`, so both must outlive the result.
const BulkGoodsPriceModel &plainEffective(const BulkGoodsPriceModel &price,
                                          const QList<BulkGoodsPriceModel> &all, double netTons)
{
    // Whole kilograms, so a product a hair above 2000 still fits a 2000 kg limit.
    const double kg = std::round(netTons * 1000);
    const BulkGoodsPriceModel *best = nullptr;
    for (const auto &p : all) {
        if (p.flatRateGroup == price.flatRateGroup && p.direction == price.direction &&
            p.customerType == price.customerType && p.flatRateLimitKg > 0 && kg <= p.flatRateLimitKg &&
            (!best || p.flatRateLimitKg < best->flatRateLimitKg))
            best = &p;
    }
    // Above every limit of the group, the price passed in applies unchanged.
    return best ? *best : price;
}

void AvailablePrices(benchmark::State &state)
{
    // Fetched before the loop, so building the list is not timed.
    const auto &all = prices();
    const ClientModel c = client();
    for (auto _ : state) {
        auto available = WeighingCalculation::availablePrices(all, c, WeighingDirection::intake, now());
        benchmark::DoNotOptimize(available);
    }
    state.SetItemsProcessed(state.iterations());
}

void PlainLoopAvailablePrices(benchmark::State &state)
{
    const auto &all = prices();
    for (auto _ : state) {
        auto available = plainAvailable(all, now());
        benchmark::DoNotOptimize(available);
    }
    state.SetItemsProcessed(state.iterations());
}

void EffectivePrice(benchmark::State &state)
{
    const auto &all = prices();
    const auto &chosen = chosenTier();
    for (auto _ : state) {
        auto effective = WeighingCalculation::effectivePrice(chosen, all, kNetTons);
        benchmark::DoNotOptimize(effective);
    }
    state.SetItemsProcessed(state.iterations());
}

void PlainLoopEffectivePrice(benchmark::State &state)
{
    const auto &all = prices();
    const auto &chosen = chosenTier();
    for (auto _ : state) {
        // Copies the model out of the returned reference, as `auto` in EffectivePrice also yields
        // a value, so both loops end with an object of their own.
        BulkGoodsPriceModel effective = plainEffective(chosen, all, kNetTons);
        benchmark::DoNotOptimize(effective);
    }
    state.SetItemsProcessed(state.iterations());
}

// Both ways must choose the same, or the comparison means nothing.
bool sameChoice()
{
    const auto ours =
        WeighingCalculation::availablePrices(prices(), client(), WeighingDirection::intake, now());
    const auto plain = plainAvailable(prices(), now());
    // Two empty lists would also be equal, and so would two default tiers, hence the emptiness
    // tests. The list comparison includes the order.
    return !ours.isEmpty() && ours == plain && !chosenTier().id.isEmpty() &&
           WeighingCalculation::effectivePrice(chosenTier(), prices(), kNetTons) ==
               plainEffective(chosenTier(), prices(), kNetTons);
}

} // namespace

// The function names become the keys that main looks up, with "PlainLoop" before the plain one; a
// rename must be made there too.
BENCHMARK(PlainLoopAvailablePrices)->Unit(benchmark::kMicrosecond);
BENCHMARK(AvailablePrices)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoopEffectivePrice)->Unit(benchmark::kMicrosecond);
BENCHMARK(EffectivePrice)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (!sameChoice()) {
        fprintf(stderr, "the calculation and the plain loop choose different prices\n");
        return 1;
    }
    const auto times = runBenchmarks(argc, argv);
    if (!times)
        return 1;
    std::vector<BenchFigure> figures;
    for (const char *name : {"AvailablePrices", "EffectivePrice"}) {
        const std::string plain = std::string("PlainLoop") + name;
        // A pair lacking either time is left out, as at() would throw. 11 µs against 10 µs gives
        // 1.1, within the 1.2 bound.
        if (times->count(name) && times->count(plain))
            figures.push_back({std::string(name) + "/plain", times->at(name) / times->at(plain), "<=", 1.2});
    }
    printResultLine(figures);
    return 0;
}
