// An office user's offer builder in a process of its own, for the test that kills it right after
// an edit. It reads the record server's address from its argument and the sign-in (the encoded
// session, one line) from its standard input, opens a new offer, adds as many positions as its
// third argument says (one without it), the last with the text of its second argument, writes
// "edited" and kills itself with SIGKILL one second later, as a crash or a cut power would end it:
// nothing of the program runs after that. Test builds only.
#include "core/pocketbase/pb_client.h"
#include "core/state/launch.h"
#include "core/storage/secure_store.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdio>

#include <QCoro/QCoroTask>

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libsecret-1.so\n";
}

namespace
{

QCoro::Task<> edit(std::shared_ptr<OfferBuilderCubit> cubit, QString text, int positions)
{
    co_await cubit->initialize(std::nullopt, false);
    if (cubit->errorText()) {
        std::fprintf(stderr, "%s\n", qPrintable(*cubit->errorText()));
        QCoreApplication::exit(3);
        co_return;
    }
    for (int i = 1; i <= positions; ++i) {
        OfferEntry entry;
        entry.id = newOfferRowId();
        entry.text =
            i == positions ? text : QStringLiteral("Position %1: Container 7 m³ stellen und abholen").arg(i);
        entry.unit = QStringLiteral("Stk");
        entry.quantity = 2;
        entry.price = 95;
        cubit->add(entry);
    }
    std::printf("edited\n");
    std::fflush(stdout);
    QTimer::singleShot(1000, [] { ::raise(SIGKILL); });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 64;
    auto auth = std::make_shared<pb::AuthStore>();
    if (!auth->loadEncoded(QTextStream(stdin).readLine()))
        return 65;
    pb::PbClient client(QUrl(QString::fromLocal8Bit(argv[1])), auth);
    KeychainSecureStore store;
    auto cubit = std::make_shared<OfferBuilderCubit>(std::make_shared<OfferBuilderRepository>(client), store);
    const int positions = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 1;
    QTimer::singleShot(0, [&] { launch(edit(cubit, QString::fromLocal8Bit(argv[2]), positions)); });
    return app.exec();
}
