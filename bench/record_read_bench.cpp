// Reading 5,000 records into a model with 30 fields through RecordModel's lenient reads,
// against reading the same keys straight from QJsonObject, in the same run.
#include "bench/bench_support.h"
#include "bench/benchmark_times.h"
#include "core/pocketbase/record_model.h"

#include <QJsonArray>
#include <QJsonObject>

namespace
{

constexpr int kRecords = 5000;

// Target of both benchmarks. The array sizes fix the key layout: field_0 to 15 are texts, 16 to 23
// doubles, 24 to 26 integers and 27 to 29 booleans. The loops in records() and in both benchmarks
// use the same offsets, so a change here has to be made in all three.
struct ThirtyFields {
    QString s[16];
    double d[8];
    int i[3];
    bool b[3];
};

const QStringList &keys()
{
    // Built on the first call and then shared, so the timed loops look keys up without formatting
    // them.
    static const QStringList list = [] {
        QStringList k;
        for (int i = 0; i < 30; ++i)
            k.append(QStringLiteral("field_%1").arg(i));
        return k;
    }();
    return list;
}

const QList<pb::RecordModel> &records()
{
    // Both benchmarks read this one list. It is built on the first call, which each makes before
    // its timed loop.
    static const QList<pb::RecordModel> list = [] {
        QList<pb::RecordModel> out;
        for (int r = 0; r < kRecords; ++r) {
            QJsonObject object;
            for (int i = 0; i < 16; ++i)
                object.insert(keys().at(i), QStringLiteral("Text %1 of record %2").arg(i).arg(r));
            // Record 2 gets 18.5 in field_16: 2 * 1.25 + 16.
            for (int i = 16; i < 24; ++i)
                object.insert(keys().at(i), r * 1.25 + i);
            for (int i = 24; i < 27; ++i)
                object.insert(keys().at(i), r + i);
            // Alternates by record and field: record 0 has false, true, false in fields 27 to 29.
            for (int i = 27; i < 30; ++i)
                object.insert(keys().at(i), (r + i) % 2 == 0);
            out.append(pb::RecordModel(object));
        }
        return out;
    }();
    return list;
}

// Each getter asks for the type that records() stored, so the figure shows the cost of the lenient
// reads on matching values, not of converting between types.
void ThroughRecordModel(benchmark::State &state)
{
    const auto &all = records();
    const auto &k = keys();
    for (auto _ : state) {
        QList<ThirtyFields> models;
        // Reserved up front so that regrowth of the list does not blur the cost of the reads.
        models.reserve(all.size());
        for (const auto &record : all) {
            ThirtyFields m;
            for (int i = 0; i < 16; ++i)
                m.s[i] = record.getString(k.at(i));
            for (int i = 0; i < 8; ++i)
                m.d[i] = record.getDouble(k.at(16 + i));
            for (int i = 0; i < 3; ++i)
                m.i[i] = record.getInt(k.at(24 + i));
            for (int i = 0; i < 3; ++i)
                m.b[i] = record.getBool(k.at(27 + i));
            models.append(std::move(m));
        }
        // Keeps the compiler from dropping the list, which nothing else uses.
        benchmark::DoNotOptimize(models);
    }
    // Counts records, not fields: 10 iterations make 50,000 items.
    state.SetItemsProcessed(state.iterations() * all.size());
}

// Must stay the same as ThroughRecordModel except for the read calls, or the ratio would measure
// something else too.
void StraightFromJson(benchmark::State &state)
{
    const auto &all = records();
    const auto &k = keys();
    for (auto _ : state) {
        QList<ThirtyFields> models;
        models.reserve(all.size());
        for (const auto &record : all) {
            const auto &o = record.data();
            ThirtyFields m;
            for (int i = 0; i < 16; ++i)
                m.s[i] = o.value(k.at(i)).toString();
            for (int i = 0; i < 8; ++i)
                m.d[i] = o.value(k.at(16 + i)).toDouble();
            for (int i = 0; i < 3; ++i)
                m.i[i] = o.value(k.at(24 + i)).toInt();
            for (int i = 0; i < 3; ++i)
                m.b[i] = o.value(k.at(27 + i)).toBool();
            models.append(std::move(m));
        }
        benchmark::DoNotOptimize(models);
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}

} // namespace

BENCHMARK(StraightFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughRecordModel)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    const auto times = runBenchmarks(argc, argv);
    if (!times)
        return 1;
    std::vector<BenchFigure> figures;
    // The names are those of the registered functions, so renaming one means changing it here. If
    // either is absent from the results, at() would throw; the check leaves the figure out
    // instead.
    if (times->count("ThroughRecordModel") && times->count("StraightFromJson"))
        figures.push_back(
            {"record_model/json", times->at("ThroughRecordModel") / times->at("StraightFromJson"), "", 0});
    printResultLine(figures);
    return 0;
}
