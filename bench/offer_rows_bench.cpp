// The offer builder's row list with 300 rows (every tenth a section, every seventh position
// optional), offscreen at 1280 x 800 in a scrolling body with a totals line, as the page shows it.
// One frame of an edit: the quantity of one position changes through the holder (as the quantity
// field does), the list is rebuilt, the totals are written and the window repaints. The baseline,
// measured in the same run: the same edit with a list built anew for every change, as a list
// without kept cards would. Run it from a Release build.
#include "core/pocketbase/pb_client.h"
#include "core/storage/secure_store.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_format.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/widgets/offer_row_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"

namespace
{

constexpr int kRows = 300;
constexpr int kEdits = 300;
constexpr int kBaselineEdits = 15;

OfferEntry rowAt(int i)
{
    OfferEntry entry;
    entry.id = newOfferRowId();
    if (i % 10 == 0) {
        entry.kind = offer_kind::section;
        entry.text = QStringLiteral("Abschnitt %1: Erd- und Abbrucharbeiten").arg(i / 10 + 1);
        return entry;
    }
    entry.text =
        QStringLiteral("Position %1: Container 7 m³ stellen, abholen und Inhalt fachgerecht entsorgen")
            .arg(i);
    entry.unit = QStringLiteral("Stk");
    entry.quantity = 1 + i % 5;
    entry.price = 12.5 + i;
    entry.optional = i % 7 == 0;
    return entry;
}

struct Screen {
    explicit Screen(std::shared_ptr<OfferBuilderCubit> cubit) : cubit(std::move(cubit))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll, 1);
        totals = new QLabel;
        layout->addWidget(totals);
        window.resize(1280, 800);
        window.show();
    }

    void showTotals()
    {
        const OfferDocument &document = cubit->document();
        totals->setText(formatCurrencyDe(document.net()) + QStringLiteral(" netto · ") +
                        formatCurrencyDe(document.gross()) + QStringLiteral(" brutto"));
    }

    // Everything queued (layout requests among them), then one synchronous paint of the window.
    void frame()
    {
        QCoreApplication::sendPostedEvents();
        window.repaint();
    }

    std::shared_ptr<OfferBuilderCubit> cubit;
    QWidget window;
    QScrollArea *scroll;
    QLabel *totals;
};

// The quantity of the k-th position changes; the measured frame is what follows until it is painted.
void edit(OfferBuilderCubit &cubit, int k)
{
    const auto &rows = cubit.document().rows;
    OfferEntry row = rows.at(1 + (k * 37) % (kRows - 1));
    if (!row.isPosition())
        row = rows.at(1 + (k * 37 + 1) % (kRows - 1));
    row.quantity += 0.5;
    cubit.update(row);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app);

    // Nothing is sent: without a client in the header the holder never saves.
    pb::PbClient client(QUrl(QStringLiteral("http://127.0.0.1:9")), std::make_shared<pb::AuthStore>());
    InMemorySecureStore store;
    auto cubit = std::make_shared<OfferBuilderCubit>(std::make_shared<OfferBuilderRepository>(client), store);
    for (int i = 0; i < kRows; ++i)
        cubit->add(rowAt(i));

    Screen screen(cubit);
    auto *list = new OfferRowList(cubit);
    screen.scroll->setWidget(list);
    QElapsedTimer clock;
    clock.start();
    screen.frame();
    const double firstMs = clock.nsecsElapsed() / 1e6;

    std::vector<double> kept;
    kept.reserve(kEdits);
    for (int k = 0; k < kEdits; ++k) {
        QElapsedTimer frame;
        frame.start();
        edit(*cubit, k);
        list->rebuild();
        screen.showTotals();
        screen.frame();
        kept.push_back(frame.nsecsElapsed() / 1e6);
    }

    std::vector<double> rebuilt;
    for (int k = 0; k < kBaselineEdits; ++k) {
        QElapsedTimer frame;
        frame.start();
        edit(*cubit, k);
        delete screen.scroll->takeWidget();
        list = new OfferRowList(cubit);
        screen.scroll->setWidget(list);
        screen.showTotals();
        screen.frame();
        rebuilt.push_back(frame.nsecsElapsed() / 1e6);
    }

    const double keptMedian = median(kept);
    const double rebuiltMedian = median(rebuilt);
    std::printf("offer row list of %d rows (%d sections), 1280 x 800, %s\n", kRows, kRows / 10,
                qPrintable(QGuiApplication::platformName()));
    std::printf("first frame with every card:   %8.2f ms\n", firstMs);
    std::printf(
        "edit with kept cards:          median %6.3f ms, p95 %6.3f ms, p99 %6.3f ms, slowest %6.3f ms "
        "(%d edits)\n",
        keptMedian, percentile(kept, 0.95), percentile(kept, 0.99), percentile(kept, 1), kEdits);
    std::printf("baseline, list built anew:     median %6.3f ms, slowest %6.3f ms (%d edits)\n",
                rebuiltMedian, percentile(rebuilt, 1), kBaselineEdits);
    std::printf("ratio kept / built anew:       %.3f\n", keptMedian / rebuiltMedian);
    std::printf("within one frame (16 ms):      %s at p99\n", percentile(kept, 0.99) < 16 ? "yes" : "no");
    cubit->close();
    return 0;
}
