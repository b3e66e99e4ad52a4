// The empty and error faces: their text shows whole at every width, and a record-server failure
// reads as its status and the server's message. Set BRANTEL_SCREENSHOT_DIR to keep renderings.
#include "app/navigation.h"
#include "core/pocketbase/client_exception.h"
#include "core/pocketbase/error_text.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/error_panel.h"
#include "core/widgets/notices.h"
#include "core/widgets/state_panel.h"
#include "widget_helpers.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgettest;

namespace
{

// Produces the text of a failed request as the exception itself prints it, so the tests feed
// errorText the real format and not a copy. A response that is not a JSON object becomes an empty
// body, and a null original means that no underlying error is given.
QString dump(int status, const char *response, bool abort = false, const char *original = nullptr)
{
    const QJsonObject body = QJsonDocument::fromJson(response).object();
    // what() is read as UTF-8, so umlauts in a server message survive into the QString.
    return QString::fromUtf8(
        pb::ClientException(QUrl("http://127.0.0.1:8090/api/collections/clients/records/x?token=t"), abort,
                            status, body, original ? std::optional<QString>(original) : std::nullopt)
            .what());
}

// Follows one failure text through errorText per case. With a status, the text becomes "Fehler",
// the number and the message; with status 0, the abort flag decides between a cancelled request
// and a lost connection.
TEST(ErrorText, ShowsTheServersMessageNeverTheDump)
{
    struct Case {
        QString failure;
        QString shown;
    };
    // Known server sentences and field names come out in German, others as sent: construction_site
    // reads "Baustelle", while plate stays "plate". A body without a message leaves only the
    // status, as in "Fehler 500". The broken dump in the last case must come back unchanged.
    const Case cases[] = {
        {dump(404, R"({"code":404,"message":"The requested resource wasn't found.","data":{}})"),
         "Fehler 404: Der Datensatz wurde nicht gefunden. Vielleicht wurde er inzwischen gelöscht."},
        {dump(
             400,
             R"({"code":400,"message":"Failed to create record.","data":{"name":{"code":"validation_required","message":"Missing required value."}}})"),
         "Fehler 400: Der Datensatz konnte nicht angelegt werden. (Name: Pflichtangabe fehlt.)"},
        // a link to a record gone, named as the form names it
        {dump(
             400,
             R"({"code":400,"message":"Failed to create record.","data":{"construction_site":{"code":"validation_missing_rel_records","message":"Failed to find all relation records with the provided ids."}}})"),
         "Fehler 400: Der Datensatz konnte nicht angelegt werden. (Baustelle: Der gewählte Eintrag existiert "
         "nicht mehr.)"},
        // the office's own refusal gives its field the same words: said once
        {dump(
             400,
             R"({"code":400,"message":"Der Container ist bereits einer anderen angenommenen Buchung zugeteilt.","data":{"assigned_container":{"code":"validation_container_held","message":"Der Container ist bereits einer anderen angenommenen Buchung zugeteilt."}}})"),
         "Fehler 400: Der Container ist bereits einer anderen angenommenen Buchung zugeteilt."},
        // a unique field taken, in the server's own words
        {dump(
             400,
             R"({"code":400,"message":"Failed to update record.","data":{"plate":{"code":"validation_not_unique","message":"Value must be unique"}}})"),
         "Fehler 400: Der Datensatz konnte nicht gespeichert werden. (plate: Der Wert ist bereits "
         "vergeben.)"},
        {dump(500, "{}"), "Fehler 500"},
        {dump(0, "{}", false, "Connection refused"), "Keine Verbindung zum Server. Bitte Netzwerk prüfen."},
        {dump(0, "{}", true, "Operation canceled"), "Anfrage abgebrochen"},
        // a message with the separators of the dump inside it
        {dump(403, R"({"message":"Only admins, response: no, originalError: x"})"),
         "Fehler 403: Only admins, response: no, originalError: x"},
        // text around the dump stays, other texts come back as they are
        {"Fehler beim Laden: " + dump(404, R"({"message":"Missing."})"),
         "Fehler beim Laden: Fehler 404: Missing."},
        {"Ungültiger Code", "Ungültiger Code"},
        {"ClientException: {kaputt", "ClientException: {kaputt"},
    };
    for (const Case &c : cases) {
        // Names the raw failure in the output, as the line of the EXPECT is the same for every
        // case.
        SCOPED_TRACE(c.failure.toStdString());
        EXPECT_EQ(pb::errorText(c.failure), c.shown);
    }
}

// Shows one widget as the whole content of a themed window. The window takes ownership of the
// face, so pointers into it are good only while this object lives.
struct Window {
    explicit Window(QWidget *face, int width, int height = 500)
    {
        AppTheme::apply(*qApp);
        window.setCentralWidget(face);
        window.resize(width, height);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Grabs only when a folder is set, so an ordinary run does without the rendering.
    void shoot(const QString &name)
    {
        if (const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR"); !dir.isEmpty())
            window.grab().toImage().save(QDir(dir).filePath(name));
    }
    QMainWindow window;
};

// The label is as tall as its wrapped text needs, lies inside the panel and holds the whole text.
void expectWholeText(const QLabel *label, const QWidget *panel)
{
    // heightForWidth gives the height the text needs once wrapped at the label's present width; a
    // smaller label would cut off lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    const QRect inPanel(label->mapTo(panel, QPoint(0, 0)), label->size());
    // Touching the panel's edge still counts as inside. The rectangle is streamed so that a
    // failure shows where the label went.
    EXPECT_TRUE(panel->rect().contains(inPanel))
        << inPanel.x() << "," << inPanel.y() << " " << inPanel.width() << "x" << inPanel.height();
}

TEST(StatePanels, EmptyAndErrorTextShowWholeAtEveryWidth)
{
    // More than the bare sentence errorText knows for a 404, so it stays in English, and it is
    // long enough to put the wrapping to work.
    const QString longMessage = dump(
        404,
        R"({"code":404,"message":"The requested resource wasn't found. Please check the address and try again later.","data":{}})");
    // Each face gets its own block, so its window is gone before the next one is shown.
    for (const int width : {1280, 600, 320}) {
        SCOPED_TRACE(width);
        {
            auto *empty = new EmptyPanel("people", "Keine Kunden vorhanden");
            Window w(empty, width);
            auto *label = empty->findChild<QLabel *>("panelText");
            ASSERT_NE(label, nullptr);
            expectWholeText(label, empty);
            // one line wherever it fits on one
            if (width >= 600) {
                // Less than two line heights means a single line: with a font height of 20,
                // anything up to 39 passes. At 320 the text may wrap, so nothing is asked there.
                EXPECT_LT(label->heightForWidth(label->width()), 2 * label->fontMetrics().height());
            }
            w.shoot(QString("empty-panel-%1.png").arg(width));
        }
        {
            auto *panel = new StatePanel;
            // The failure is set before the panel has its place in a window, so the text must wrap
            // to a width that is settled only afterwards.
            panel->showError(longMessage);
            Window w(panel, width);
            ErrorPanel *error = panel->errorPanel();
            // The panel was handed the raw dump, so this also proves that the failure is turned
            // into readable text on its way to the error face.
            EXPECT_EQ(error->message(), "Fehler 404: The requested resource wasn't found. Please check the "
                                        "address and try again later.");
            auto *label = error->findChild<QLabel *>("panelText");
            ASSERT_NE(label, nullptr);
            expectWholeText(label, error);
            // A screen reader gets the same full message. For the button check below, mapping the
            // label's height gives the first row under it: a label at 100 that is 40 high gives
            // 140, so the button must start at row 140 or lower.
            EXPECT_EQ(label->accessibleName(), error->message());
            // the retry button below the text, not over it
            EXPECT_GT(error->retryButton()->mapTo(error, QPoint(0, 0)).y(),
                      label->mapTo(error, QPoint(0, label->height())).y() - 1);
            w.shoot(QString("error-panel-%1.png").arg(width));
        }
    }
}

// The frame with a page, an empty list and a notice, at the two layouts, for looking at.
TEST(StatePanels, ShellWithNoticeAndEmptyListKeepsEveryTextVisible)
{
    // One width on each side of the layout change, both with the same page and notice.
    for (const int width : {1280, 600}) {
        SCOPED_TRACE(width);
        auto *empty = new EmptyPanel("people", "Keine Kunden vorhanden");
        auto *scaffold =
            new AppScaffold(navigationSections(), empty, 1, ShellHooks{[] { return true; }, {}, {}});
        Window w(scaffold, width, 800);
        // The notice is attached to the window and not to the page, which is why it is looked up
        // from the window below.
        Notices::show(&w.window,
                      "Verbindung erfolgreich: 127.0.0.1:1234 · Fahrzeuggewicht: 12,340 t · stabil",
                      NoticeKind::Success);
        settle();
        auto *bar = w.window.findChild<NoticeBar *>();
        ASSERT_NE(bar, nullptr);
        auto *text = bar->findChild<QLabel *>();
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        // The bar itself must lie wholly inside the window; the label check before it covers only
        // the height of the text.
        EXPECT_TRUE(w.window.rect().contains(QRect(bar->mapTo(&w.window, QPoint(0, 0)), bar->size())));
        auto *label = empty->findChild<QLabel *>("panelText");
        expectWholeText(label, empty);
        w.shoot(QString("shell-notice-%1.png").arg(width));
        // Asks the scaffold's own limit, so the drawer is opened only in the layout that has one.
        // This rendering is for viewing; nothing is asserted on it.
        if (width <= AppScaffold::kRailAbove) {
            scaffold->openDrawer();
            settle();
            w.shoot(QString("shell-drawer-%1.png").arg(width));
        }
    }
}

} // namespace
