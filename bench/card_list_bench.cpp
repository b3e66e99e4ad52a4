// A card list of 10,000 rows, offscreen: time from filling the model to the first painted frame,
// time until every row is laid out, then a scroll from top to bottom in 120-pixel steps (one
// mouse-wheel notch) with each step repainted at once; prints the per-frame figures and the
// slowest frame. Run it from a Release build.
#include "bench/bench_support.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace
{

constexpr int kRows = 10000;
constexpr int kStep = 120;

// The row number alone decides a card's content, so repeated runs lay out the same mix: row 12
// gets a second subtitle, two chips and an amount, while row 1 has one subtitle, no chips and a
// chevron.
QList<CardListModel::Row> rows()
{
    const auto &c = AppTheme::scheme();
    const QStringList icons{"business", "person", "local_shipping", "construction"};
    QList<CardListModel::Row> result;
    result.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        CardSpec card;
        card.avatarIcon = icons.at(i % icons.size());
        card.avatarTint = i % 2 ? c.primary : c.tertiary;
        card.title = QStringLiteral("Kunde %1 Bau- und Containerdienst GmbH").arg(i);
        card.subtitles = {QStringLiteral("Hauptstraße %1, 04109 Leipzig").arg(i % 200)};
        if (i % 3 == 0)
            card.subtitles.append(QStringLiteral("kunde%1@example.de").arg(i));
        if (i % 2 == 0)
            card.chips = {{QStringLiteral("Aktiv"), {}, {}}, {QStringLiteral("Preisgruppe A"), {}, {}}};
        if (i % 4 == 0)
            card.trailingText = QStringLiteral("1.234,50\u00a0€");
        else
            card.trailingIcon = QStringLiteral("chevron_right");
        result.append({QString::number(i), std::move(card)});
    }
    return result;
}

// Counts paint events as they reach the watched object. Returning false lets each event go on to
// that object, so watching doesn't suppress the painting.
struct PaintWatch : QObject {
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

} // namespace

// The phases share one view and must keep their order: scrolling needs the final range, and the
// empty-frame phase discards the rows.
int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv);

    // Built before the clock starts, so making the strings isn't charged to the first paint.
    const auto data = rows();
    CardListView view;
    view.resize(800, 900);
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);

    QElapsedTimer clock;
    clock.start();
    // Filled before the view is shown, so the first paint counted already has rows to draw.
    view.cardModel()->setRows(data);
    view.show();
    while (watch.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstPaintMs = clock.nsecsElapsed() / 1e6;

    // batched layout goes on in the background until the range stops growing
    QScrollBar *bar = view.verticalScrollBar();
    int lastMax = -1;
    // Twenty passes in a row must leave the maximum unchanged; any change starts the count again.
    // The clock still runs from the filling of the model, so the figure includes the first paint
    // and these waiting passes.
    int stableRounds = 0;
    while (stableRounds < 20) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        stableRounds = bar->maximum() == lastMax ? stableRounds + 1 : 0;
        lastMax = bar->maximum();
    }
    const double laidOutMs = clock.nsecsElapsed() / 1e6;

    std::vector<double> frames;
    frames.reserve(bar->maximum() / kStep + 2);
    int slowestAt = 0;
    while (bar->value() < bar->maximum()) {
        QElapsedTimer frame;
        frame.start();
        // The last step may be shorter: with a maximum of 1000 the eighth step reaches 960 and the
        // ninth stops at 1000, which ends the loop.
        bar->setValue(std::min(bar->maximum(), bar->value() + kStep));
        // repaint() draws before it returns, so the work falls inside this frame's time; update()
        // would only schedule it.
        view.viewport()->repaint();
        frames.push_back(frame.nsecsElapsed() / 1e6);
        if (frames.back() >= frames[slowestAt])
            slowestAt = int(frames.size()) - 1;
    }
    // Read while the rows are still in the model. A point that hits no row gives -1, which fails
    // the final check.
    const int lastRow = view.indexAt(view.viewport()->rect().bottomLeft() - QPoint(0, 1)).row();

    // What a frame costs without cards: the window system's share (flush, background).
    const int shownLastRow = lastRow;
    // The maximum is the furthest scroll offset, so one visible page is added to get the full
    // height.
    const int contentHeight = bar->maximum() + bar->pageStep();
    view.cardModel()->setRows({});
    std::vector<double> empty;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer frame;
        frame.start();
        view.viewport()->repaint();
        empty.push_back(frame.nsecsElapsed() / 1e6);
    }
    std::sort(empty.begin(), empty.end());

    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    // The rank is cut down, not rounded as in percentile(): of 10 frames, 0.99 gives index 8, the
    // second slowest.
    const auto at = [&](double q) {
        return sorted.empty() ? 0.0 : sorted[std::size_t(q * (sorted.size() - 1))];
    };
    const double mean =
        sorted.empty() ? 0 : std::accumulate(sorted.begin(), sorted.end(), 0.0) / sorted.size();
    std::printf("card list of %d rows, viewport %dx%d, %s\n", kRows, view.viewport()->width(),
                view.viewport()->height(), qPrintable(QGuiApplication::platformName()));
    std::printf("first paint:        %8.2f ms\n", firstPaintMs);
    std::printf("all rows laid out:  %8.2f ms (content %d px)\n", laidOutMs, contentHeight);
    std::printf("scroll to bottom:   %zu frames of %d px, last row shown %d\n", frames.size(), kStep,
                shownLastRow);
    std::printf("per frame:          mean %.3f ms, median %.3f ms, p95 %.3f ms, p99 %.3f ms\n", mean, at(0.5),
                at(0.95), at(0.99));
    std::printf("slowest frame:      %.3f ms (step %d of %zu)\n", frames.empty() ? 0.0 : frames[slowestAt],
                slowestAt + 1, frames.size());
    std::printf("empty list frame:   median %.3f ms (the share of flushing the window)\n",
                empty[empty.size() / 2]);
    std::printf("total scroll time:  %.2f ms\n", std::accumulate(frames.begin(), frames.end(), 0.0));
    printResultLine({{"scroll_p99_ms", at(0.99), "<", 16}});
    // The exit status tells whether the scroll reached the last row; missing the time goal doesn't
    // change it.
    return shownLastRow == kRows - 1 ? 0 : 1;
}
