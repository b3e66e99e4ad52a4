/*
 * Lets a container save and a site read overlap in ContainerFormCubit and checks that the read
 * does not disturb the save. The save goes to a server that accepts the request and never answers,
 * so it stays in progress until the test drops it. Meanwhile the site read runs to its end, once
 * against the real server and once against a refusing port.
 */
#include "core/state/launch.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/containers/presentation/cubits/container_form_cubit.h"
#include "support/hanging_server.h"
#include "support/signed_in_client.h"
#include "support/wait.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

QString kind(const ContainerFormState &state)
{
    // The names must follow the order of the alternatives in the state variant, since index()
    // picks them.
    static const char *names[] = {"Initial", "Loading", "Success", "Error"};
    return QString::fromLatin1(names[state.index()]);
}

QUrl refusingUrl()
{
    // Listening without a port lets the system choose a free one.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QUrl(u"http://127.0.0.1:%1"_s.arg(probe.serverPort())); // closed again when probe goes
}

} // namespace

// The form's own site read and the route's overlap a save: whichever way the read ends, the
// save keeps its progress on screen and ends with its own outcome.
TEST(ContainerFormCubit, ASiteReadEndingDuringASaveLeavesTheSaveItsOutcome)
{
    for (const bool sitesReadable : {true, false}) {
        SCOPED_TRACE(sitesReadable ? "site read succeeds" : "site read fails");
        HangingServer hanging;
        pb::PbClient stalled(hanging.url(), std::make_shared<pb::AuthStore>());
        SignedInClient office(u"dispatcher"_s);
        pb::PbClient refused(refusingUrl(), std::make_shared<pb::AuthStore>());
        auto cubit = std::make_shared<ContainerFormCubit>(
            std::make_shared<ContainerRepository>(stalled),
            std::make_shared<ConstructionSiteRepository>(sitesReadable ? *office : refused));
        QStringList seen;
        QObject::connect(cubit.get(), &CubitBase::changed, cubit.get(),
                         [&] { seen.append(kind(cubit->state())); });

        ContainerFormValues values;
        values.identifier = u"C-1"_s;
        // Launched, not awaited: the save cannot end before drop() below, so awaiting it here
        // would block.
        launch(cubit->createContainer(values));
        // Makes sure that the save is really under way before the read starts.
        ASSERT_TRUE(waitFor([&] { return hanging.held() > 0; }));
        await(cubit->loadSites());
        EXPECT_EQ(kind(cubit->state()), u"Loading"_s);
        EXPECT_EQ(cubit->sitesRead(), sitesReadable);
        EXPECT_EQ(cubit->sitesMissing(), !sitesReadable);

        hanging.drop();
        ASSERT_TRUE(waitFor([&] { return kind(cubit->state()) == u"Error"_s; }, 15000));
        // The list holds each change that was signalled, so the site read caused none, not even a
        // repeated Loading.
        EXPECT_EQ(seen, (QStringList{u"Loading"_s, u"Error"_s}));
        cubit->close();
    }
}
