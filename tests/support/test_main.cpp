#include "support/test_server.h"
#include "support/wait.h"

#include <QApplication>
#include <QLocale>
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

int main(int argc, char **argv)
{
    // Discovery and runs need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A server kept for the whole run (a static of some test) ends with the run, not after it.
    testsupport::stopPrivateServers();
    testsupport::endFixtureRequests();
    // Let what the last test queued, deferred deletions included, run before the leak check at exit.
    testsupport::settle();
    return result;
}
