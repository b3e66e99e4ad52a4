// The offer builder's row list with 300 rows (every tenth a section, every seventh position
// optional), offscreen at 1280 x 800 in a scrolling body with a totals line, as the page shows it.
// One frame of an edit: the quantity of one position changes through the holder (as the quantity
// field does), the list is rebuilt, the totals are written and the window repaints. The baseline,
// measured in the same run: the same edit with a list built anew for every change, as a list
// without kept cards would. Then the save of that offer on a record server of its own, through the
// holder (body, request, stored record read back, recovery copy written), against the raw POST of
// the same body's bytes to the same route with the same session, edit by edit. Each side opens a
// connection of its own for each save: a large body on a loopback connection that has just carried
// a request is held back now and then until its acknowledgement (about 40 ms), which fell on
// either side at random and decided the medians. Run it from a Release build.
#include "core/pocketbase/pb_client.h"
#include "core/storage/secure_store.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_format.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/widgets/offer_row_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"

using namespace testsupport;

namespace
{

constexpr int kRows = 300;
constexpr int kEdits = 300;
constexpr int kBaselineEdits = 15;
constexpr int kSaves = 30;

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
    explicit Screen(std::shared_ptr<OfferBuilderCubit> holder) : cubit(std::move(holder))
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

// The raw POST: the finished bytes out, the answer's bytes in; its revision for the next one.
int rawSave(QNetworkAccessManager &network, const QUrl &url, const QString &token, const QByteArray &bytes,
            double *ms)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", token.toUtf8());
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = network.post(request, bytes);
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const QByteArray answer = reply->readAll();
    *ms = clock.nsecsElapsed() / 1e6;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    if (status != 200) {
        std::fprintf(stderr, "raw save answered %d: %s\n", status, answer.constData());
        std::exit(1);
    }
    return QJsonDocument::fromJson(answer).object().value(QStringLiteral("edit_revision")).toInt();
}

// The ratio of the medians, holder / raw.
double measureSaves(OfferBuilderCubit &cubit, PrivateServer &server, const pb::AuthStore &session,
                    QNetworkAccessManager &holderNetwork, const char *storeName)
{
    const QString clientId =
        server
            .createRecord(QStringLiteral("clients"), {{QStringLiteral("name"), QStringLiteral("Kunde Bau")}})
            .value(QStringLiteral("id"))
            .toString();
    cubit.setHeader(&OfferHeaderValues::client, clientId);
    QCoro::waitFor(cubit.flush()); // created
    if (cubit.isDirty()) {
        std::fprintf(stderr, "first save failed: %s\n", qPrintable(cubit.errorText().value_or(QString())));
        std::exit(1);
    }

    // The raw side saves a twin offer of its own so that neither sees the other's revision.
    QNetworkAccessManager network;
    const QUrl url(server.url() + QStringLiteral("/api/brantel/offers/save"));
    QJsonObject twin = cubit.payload();
    twin.insert(QStringLiteral("id"), newOfferRowId().left(15));
    twin.insert(QStringLiteral("expectedRevision"), 0);
    double ignored = 0;
    int twinRevision =
        rawSave(network, url, session.token(), QJsonDocument(twin).toJson(QJsonDocument::Compact), &ignored);

    std::vector<double> holder, raw;
    for (int k = 0; k < kSaves; ++k) {
        // The autosave starts 750 ms after the last edit, when that edit's recovery copy is long
        // stored; so the clock starts once it is, and not while the keyring still writes it.
        bool copied = false;
        const auto copiedSignal =
            QObject::connect(&cubit, &OfferBuilderCubit::copyWritten, [&copied] { copied = true; });
        edit(cubit, k);
        while (!copied)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(copiedSignal);
        holderNetwork.clearConnectionCache(); // a connection of its own, as the raw side has
        quietSpell();

        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(cubit.flush());
        holder.push_back(clock.nsecsElapsed() / 1e6);
        if (cubit.isDirty()) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(cubit.errorText().value_or(QString())));
            std::exit(1);
        }

        QJsonObject body = cubit.payload();
        body.insert(QStringLiteral("id"), twin.value(QStringLiteral("id")));
        body.insert(QStringLiteral("expectedRevision"), twinRevision);
        double rawMs = 0;
        network.clearConnectionCache();
        quietSpell(); // it came straight after the holder's save
        twinRevision = rawSave(network, url, session.token(),
                               QJsonDocument(body).toJson(QJsonDocument::Compact), &rawMs);
        raw.push_back(rawMs);
    }
    const QByteArray bytes = QJsonDocument(cubit.payload()).toJson(QJsonDocument::Compact);
    std::printf("save of the offer (%lld bytes), recovery copy in the %s, %d saves each, alternating:\n",
                static_cast<long long>(bytes.size()), storeName, kSaves);
    std::printf("  through the holder:            median %6.2f ms, slowest %6.2f ms\n", median(holder),
                percentile(holder, 1));
    std::printf("  raw POST of the same body:     median %6.2f ms, slowest %6.2f ms\n", median(raw),
                percentile(raw, 1));
    std::printf("  ratio holder / raw:            %.3f\n", median(holder) / median(raw));
    // what is left of that wait (a new connection is rarely held back) stays out of these
    std::printf("  lower quartiles:               holder %.2f ms, raw %.2f ms, ratio %.3f\n",
                percentile(holder, 0.25), percentile(raw, 0.25),
                percentile(holder, 0.25) / percentile(raw, 0.25));
    return median(holder) / median(raw);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv);

    PrivateServer server;
    if (!serverStarted(server))
        return 1;
    const auto session = signedInStore(server);
    // Nothing is sent while the header names no client: the holder saves only with one.
    pb::PbClient client(QUrl(server.url()), session);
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
    std::vector<BenchFigure> figures{{"edit_p99_ms", percentile(kept, 0.99), "<", 16}};
    figures.push_back({"save/raw_memory",
                       measureSaves(*cubit, server, *session, client.network(), "memory store"), "<=", 1.1});
    cubit->close();
    // Under scripts/with-keyring the program's own store, the Secret Service, takes the copies.
    if (qEnvironmentVariableIsSet("BRANTEL_IN_KEYRING")) {
        KeychainSecureStore keyring;
        auto real =
            std::make_shared<OfferBuilderCubit>(std::make_shared<OfferBuilderRepository>(client), keyring);
        for (int i = 0; i < kRows; ++i)
            real->add(rowAt(i));
        figures.push_back({"save/raw_keyring",
                           measureSaves(*real, server, *session, client.network(), "keyring"), "<=", 1.1});
        QCoro::waitFor(real->closeWhenWritten());
        QCoro::waitFor(keyring.remove(real->cacheKey()));
    }
    printResultLine(figures);
    return 0;
}
