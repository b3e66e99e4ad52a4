#pragma once
// What the benchmarks share: the result line that scripts/bench reads, the median and percentiles of a
// run's rounds, a watch for the first paint of a card list that has rows, the opening of a list page up to
// that paint, the cost of typing into its search, the rounds of a list benchmark, the wait for a map's
// tiles, a client signed in to a private record server, the start of each benchmark's main and the
// report of a list benchmark.
#include "core/map/map_view.h"
#include "core/pocketbase/pb_client.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "support/test_server.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QObject>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

// A benchmark's application: offscreen unless QT_QPA_PLATFORM names a platform, and in the
// program's look unless told to stay plain.
class BenchApplication : public QApplication
{
public:
    enum class Look { Themed, Plain };
    BenchApplication(int &argc, char **argv, Look look = Look::Themed)
        : QApplication((preferOffscreen(), argc), argv)
    {
        if (look == Look::Themed)
            AppTheme::apply(*this);
    }

private:
    static int preferOffscreen()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return 0;
    }
};

// Whether the private record server is up; says so on stderr when it is not.
inline bool serverStarted(const testsupport::PrivateServer &server)
{
    if (!server.ok())
        std::fprintf(stderr, "record server did not start\n");
    return server.ok();
}

// One figure of a benchmark, with its goal: value op goal must hold, op one of "<=", "<", ">=", ">".
// With an empty op the figure is shown without a goal.
struct BenchFigure {
    std::string name; // no spaces
    double value = 0;
    std::string op;
    double goal = 0;
};

// The benchmark's last line on stdout, which scripts/bench turns into its table, e.g.
//   result: open/raw 1.113 <= 1.15 | keystroke_max_ms 6.1 < 16
// The goals live here alone, so the table cannot drift from the benchmarks.
inline void printResultLine(const std::vector<BenchFigure> &figures)
{
    std::string line = "result:";
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const BenchFigure &figure = figures[i];
        // four significant digits, whole numbers from 1000 on (no exponent in the table)
        char text[96];
        const char *format = figure.value >= 1000 || figure.value <= -1000 ? " %.0f" : " %.4g";
        int n = std::snprintf(text, sizeof text, format, figure.value);
        if (!figure.op.empty())
            std::snprintf(text + n, sizeof text - n, " %s %g", figure.op.c_str(), figure.goal);
        line += (i > 0 ? " | " : " ") + figure.name + text;
    }
    std::fflush(stderr);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The record server answers a request sent straight after another one some milliseconds sooner
// than one sent after a pause. A user's request follows a pause (typing, reading, the autosave's
// 750 ms), so each side of a comparison against a bare request waits this quiet spell, in the
// event loop, before its clock starts.
inline void quietSpell()
{
    QTest::qWait(100);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value below which the share q (0..1) of the values lies, by nearest rank; 1 is the largest.
inline double percentile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

// Install on the list's viewport: painted turns true with the first paint that shows rows.
struct FirstCards : QObject {
    CardListView *view = nullptr;
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && view && view->cardModel()->rowCount() > 0)
            painted = true;
        return false;
    }
};

// A router made from config inside window, run until the card list that listOf finds in it has painted
// rows; the milliseconds count from the router's making. The router lives as long as the caller keeps it.
struct OpenedList {
    std::unique_ptr<Router> router;
    double ms = 0;
};
inline OpenedList openUntilFirstCards(QMainWindow &window, RouterConfig config,
                                      const std::function<CardListView *(Router &)> &listOf)
{
    FirstCards watch;
    QElapsedTimer timer;
    timer.start();
    OpenedList opened;
    opened.router = std::make_unique<Router>(std::move(config));
    window.setCentralWidget(new RouterView(*opened.router));
    watch.view = listOf(*opened.router);
    watch.view->viewport()->installEventFilter(&watch);
    // blocked until the next event, as the raw read's wait is: a spinning wait takes processor time
    // from the record server on a busy machine and would be counted against the page
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    opened.ms = timer.nsecsElapsed() / 1e6;
    watch.view->viewport()->removeEventFilter(&watch);
    return opened;
}

// Types word letter by letter into the search field and gives the milliseconds of each keystroke
// (the page filters, the model changes, the list repaints); the field is cleared afterwards.
inline std::vector<double> keystrokeMs(QLineEdit *search, CardListView *list, const QString &word)
{
    std::vector<double> keys;
    QElapsedTimer timer;
    for (int n = 1; n <= word.size(); ++n) {
        timer.start();
        search->setText(word.left(n));
        list->viewport()->repaint();
        keys.push_back(timer.nsecsElapsed() / 1e6);
    }
    search->clear();
    return keys;
}

// A list page as the rounds of a list benchmark drive it: where to type, and the list that repaints.
struct ListUnderTest {
    QLineEdit *search = nullptr;
    CardListView *list = nullptr;
};

// The medians of the rounds, in milliseconds: the raw read, the opening, a keystroke, the slowest one.
struct ListRoundsMs {
    double raw = 0, open = 0, keystroke = 0, worstKey = 0;
};

// Rounds 1..rounds after a warm-up round 0, each: the raw full list of the collection (which must hold
// `expected` records), the page of config opened in a fresh window to its first painted cards, and
// `word` typed letter by letter into its search. `shows` may refuse what the opened page shows. None
// (with the reason on stderr) when a round went wrong.
inline std::optional<ListRoundsMs> timeListRounds(pb::PbClient &client, const QString &collection,
                                                  const pb::QueryOptions &options, qsizetype expected,
                                                  const RouterConfig &config, int rounds,
                                                  const std::function<ListUnderTest(Router &)> &find,
                                                  const QString &word,
                                                  const std::function<bool()> &shows = {})
{
    std::vector<double> raw, open, keystroke, worstKey;
    QElapsedTimer timer;
    for (int round = 0; round <= rounds; ++round) { // round 0 warms up
        timer.start();
        const auto records = QCoro::waitFor(client.collection(collection).getFullList(options));
        const double rawMs = timer.nsecsElapsed() / 1e6;
        if (records.size() != expected) {
            std::fprintf(stderr, "incomplete list: %lld\n", static_cast<long long>(records.size()));
            return std::nullopt;
        }

        QMainWindow window;
        window.resize(1000, 900);
        window.show();
        ListUnderTest page;
        const OpenedList opened = openUntilFirstCards(window, config, [&page, &find](Router &router) {
            page = find(router);
            return page.list;
        });
        if (shows && !shows())
            return std::nullopt;

        const std::vector<double> keys = keystrokeMs(page.search, page.list, word);
        if (round > 0) {
            raw.push_back(rawMs);
            open.push_back(opened.ms);
            keystroke.push_back(median(keys));
            worstKey.push_back(*std::max_element(keys.begin(), keys.end()));
        }
    }
    return ListRoundsMs{median(raw), median(open), median(keystroke), median(worstKey)};
}

// Until the map has every tile it asked for, ten seconds at the most (a slow tile server leaves gaps,
// not a hang).
inline void waitForTiles(MapView &view)
{
    QElapsedTimer clock;
    clock.start();
    while (!view.pendingTileUrls().isEmpty() && clock.elapsed() < 10000)
        QTest::qWait(5);
}

// The session of a new user of the role on the server, for a PbClient of the benchmark's own.
inline std::shared_ptr<pb::AuthStore> signedInStore(testsupport::PrivateServer &server,
                                                    const QString &role = QStringLiteral("dispatcher"))
{
    const auto user = server.createUser(role);
    const auto auth = server.signIn(user.email);
    auto store = std::make_shared<pb::AuthStore>();
    store->save(auth.value(QStringLiteral("token")).toString(),
                pb::RecordModel(auth.value(QStringLiteral("record")).toObject()));
    return store;
}

// The record count of a list benchmark: BRANTEL_BENCH_RECORDS when set (scripts/bench --large), else
// the given one, so the same run shows how the cost grows with the list.
inline int benchRecords(int fallback)
{
    const int records = qEnvironmentVariableIntValue("BRANTEL_BENCH_RECORDS");
    return records > 0 ? records : fallback;
}

// The process's largest resident memory so far, in MiB.
inline double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The figures of a list's growth: the milliseconds of the raw read and of the opening, and the peak
// memory, each per 1,000 records.
inline std::vector<BenchFigure> perThousand(int records, double rawMs, double openMs)
{
    const double thousands = records / 1000.0;
    std::printf("  per 1,000 of %d records: raw %.2f ms, open %.2f ms, peak memory %.2f MiB (%.1f MiB)\n",
                records, rawMs / thousands, openMs / thousands, peakMiB() / thousands, peakMiB());
    return {{"records", double(records), "", 0},
            {"open_ms_per_1k", openMs / thousands, "", 0},
            {"peak_MiB_per_1k", peakMiB() / thousands, "", 0}};
}

// The report of a list benchmark below its heading: the medians, the ratio, the keystrokes and the
// growth per 1,000 records, then the result line with the goals every list page shares (opening
// within 15 % of the raw read, no keystroke longer than a frame).
inline void reportListRounds(const char *rawLabel, const char *openLabel, int records, const ListRoundsMs &ms)
{
    const int width = int(std::max(std::strlen(rawLabel), std::strlen(openLabel)));
    std::printf("  %-*s %8.2f ms\n", width, rawLabel, ms.raw);
    std::printf("  %-*s %8.2f ms\n", width, openLabel, ms.open);
    std::printf("  %-*s %8.3f\n", width, "ratio open / raw:", ms.open / ms.raw);
    std::printf("  one search keystroke (filter, model, repaint): median %.3f ms, slowest %.3f ms\n",
                ms.keystroke, ms.worstKey);
    std::vector<BenchFigure> figures{{"open/raw", ms.open / ms.raw, "<=", 1.15},
                                     {"keystroke_max_ms", ms.worstKey, "<", 16}};
    for (auto &figure : perThousand(records, ms.raw, ms.open))
        figures.push_back(std::move(figure));
    printResultLine(figures);
}
