#include "core/state/service_registry.h"
#include "support/kept_for_run.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QApplication>
#include <QLocale>
#include <ctime>
#include <gtest/gtest.h>

// Leaks inside system libraries that the program cannot free (read by LeakSanitizer at start).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libsecret-1.so\n"
           // QtPdf keeps the loader of a document it read (seen under QPdfDocument::load).
           "leak:QPdfDocumentPrivate::initiateAsyncLoadWithTotalSizeKnown\n";
}

namespace
{
// Every test meets an empty process-wide registry: what a test registers there is made over a
// session of its own, which ends with the test, so no later test may reach it through the registry.
class FreshRegistryPerTest : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { ServiceRegistry::instance().reset(); }
};
} // namespace

int main(int argc, char **argv)
{
    // Discovery and runs need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The workstations stand in the office, whose day the record server keeps (which prices apply,
    // the year of a number): a test's local date is that day too, whatever this machine's own zone.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRegistryPerTest);
    const int result = RUN_ALL_TESTS();
    // A server or a session kept for the whole run (a static of some test) ends with the run, not
    // after it: a request still on its way then would be finished by the network thread while the
    // process takes down what that thread hands its answer to.
    testsupport::stopPrivateServers();
    ServiceRegistry::instance().reset();
    testsupport::endKeptForRun();
    testsupport::endFixtureRequests();
    // Let what the last test queued, deferred deletions included, run before the leak check at exit.
    testsupport::settle();
    return result;
}
