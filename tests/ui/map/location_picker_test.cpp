/*
 * Drives a location field and the dialog it opens against a test tile server, from the click on
 * the field to the value that comes back. Most tests go through a form window: open() clicks the
 * field, tapMap() picks a position, a button or key ends the dialog, and closed() waits for the
 * answer before the field is read. The test with the awaited dialog leaves the field out and takes
 * the answer from the call that shows the dialog.
 */
#include "../widgets/widget_helpers.h"
#include "core/map/location_picker_dialog.h"
#include "core/map/location_picker_field.h"
#include "core/map/map_view.h"
#include "map_test_helpers.h"

#include "support/test_server.h"

#include <QFrame>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace maptest;
using testsupport::TileServer;
using widgettest::settle;

namespace
{

// A window holding the field, as a form would.
struct Form {
    explicit Form(TileServer &server) : field(new LocationPickerField(settingsFor(server)))
    {
        // The window takes ownership of the field here, so the raw pointer stays valid as long as
        // the form and needs no delete.
        window.setCentralWidget(field);
        window.resize(900, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    LocationPickerDialog *open()
    {
        // The dialog must exist as soon as the click returns, since it is read without waiting. If
        // it does not, the failed check does not stop the test and null is returned, so callers
        // assert on the result.
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        auto *dialog = field->dialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }
    QMainWindow window;
    LocationPickerField *field;
};

// A tap on the dialog's map at a point of the map widget; gives the position it stands for.
GeoPoint tapMap(LocationPickerDialog *dialog, QPoint at)
{
    // Read before the click, so the result belongs to the camera the tap was aimed with, even if
    // the tap were to move the map.
    const GeoPoint position = dialog->map()->geoPosition(at);
    QTest::mouseClick(dialog->map(), Qt::LeftButton, {}, at);
    return position;
}

// The dialog is gone and its answer has reached the field.
void closed(QPointer<LocationPickerDialog> dialog)
{
    // The QPointer turns null when the dialog object is destroyed, not when it is merely hidden.
    // Read the field's value only after this returns.
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    settle();
}

} // namespace

TEST(LocationPicker, EmptyFieldAndANewPositionFromTheHomeYard)
{
    TileServer server;
    Form form(server);
    EXPECT_EQ(form.field->lines(), QStringList{QStringLiteral("Standort wählen")});
    EXPECT_EQ(LocationPickerField::key(), QStringLiteral("location"));
    // Counts from before the dialog opens, so an edit reported for a mere tap would show up in the
    // total below.
    QSignalSpy edits(form.field, &LocationPickerField::edited);

    QPointer<LocationPickerDialog> dialog = form.open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Standort wählen"));
    EXPECT_EQ(dialog->hintText(), QStringLiteral("Tippen Sie auf die Karte, um einen Standort auszuwählen"));
    EXPECT_EQ(dialog->footerLines(), QStringList{QStringLiteral("Kein Standort ausgewählt")});
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Bestätigen"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(dialog->closeButton()->toolTip(), QStringLiteral("Abbrechen"));
    // On the home yard at zoom 12, with only the home marker.
    EXPECT_NEAR(dialog->map()->center().latitude, kHome.latitude, 1e-9);
    EXPECT_NEAR(dialog->map()->center().longitude, kHome.longitude, 1e-9);
    EXPECT_DOUBLE_EQ(dialog->map()->zoom(), 12);
    ASSERT_EQ(dialog->map()->markers().size(), 1);
    EXPECT_EQ(dialog->map()->markers().first().position, kHome);
    // At most 600 x 600 in a large window; its tiles come from the installation's host.
    EXPECT_EQ(dialog->surface()->size(), QSize(600, 600));
    EXPECT_TRUE(waitFor([&] { return !server.requests().isEmpty(); }));
    // Tile paths are /zoom/column/row, so this prefix confirms the zoom of the first tile fetched.
    EXPECT_TRUE(server.paths().first().startsWith("/12/"));

    // Several taps: the last one counts. The map does not move.
    tapMap(dialog, {40, 200});
    const GeoPoint chosen = tapMap(dialog, {300, 260});
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    EXPECT_EQ(dialog->footerLines(),
              (QStringList{QStringLiteral("Standort ausgewählt"), formatGeoPoint(chosen, 6)}));
    EXPECT_DOUBLE_EQ(dialog->map()->zoom(), 12);
    ASSERT_EQ(dialog->map()->markers().size(), 2);
    // The chosen pin comes first in the list and the home marker moves behind it.
    EXPECT_EQ(dialog->map()->markers().first().position, chosen);

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    closed(dialog);
    ASSERT_TRUE(form.field->value().has_value());
    EXPECT_EQ(*form.field->value(), chosen);
    // Two taps and one confirmation make one edit: taps stay inside the dialog until they are
    // confirmed.
    EXPECT_EQ(edits.size(), 1);
    EXPECT_EQ(form.field->lines(),
              (QStringList{QStringLiteral("Standort ausgewählt"), formatGeoPoint(chosen, 4)}));
}

TEST(LocationPicker, FourDecimalsInTheFieldSixInTheDialog)
{
    TileServer server;
    Form form(server);
    struct Case {
        GeoPoint point;
        QString field, dialog;
    };
    // Four decimals round 49.123456 to 49.1235 and 8.654321 to 8.6543, while short values are
    // padded, as in -33.868800. The point 0, 0 would fail here if it were taken for "nothing
    // chosen".
    for (const Case &c : {Case{{49.123456, 8.654321}, "49.1235, 8.6543", "49.123456, 8.654321"},
                          Case{{0, 0}, "0.0000, 0.0000", "0.000000, 0.000000"},
                          Case{{-33.8688, 151.2093}, "-33.8688, 151.2093", "-33.868800, 151.209300"}}) {
        SCOPED_TRACE(c.field.toStdString());
        form.field->setValue(c.point);
        EXPECT_EQ(form.field->lines(), (QStringList{QStringLiteral("Standort ausgewählt"), c.field}));
        QPointer<LocationPickerDialog> dialog = form.open();
        ASSERT_TRUE(dialog);
        // A chosen point, 0, 0 included: the dialog opens on it at zoom 15 with the pin, ready to confirm.
        EXPECT_EQ(dialog->footerLines(), (QStringList{QStringLiteral("Standort ausgewählt"), c.dialog}));
        EXPECT_TRUE(dialog->confirmButton()->isEnabled());
        EXPECT_DOUBLE_EQ(dialog->map()->zoom(), 15);
        EXPECT_NEAR(dialog->map()->center().latitude, c.point.latitude, 1e-9);
        EXPECT_NEAR(dialog->map()->center().longitude, c.point.longitude, 1e-9);
        EXPECT_EQ(dialog->map()->markers().size(), 2);
        // Confirming without a tap gives the same point back.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        closed(dialog);
        // The value comes back in full precision: 49.123456, not the 49.1235 the field displays.
        EXPECT_EQ(form.field->value(), std::optional<GeoPoint>(c.point));
    }
}

TEST(LocationPicker, LeavingWithoutConfirmingKeepsTheOldValue)
{
    TileServer server;
    const GeoPoint old{51.05, 13.74};
    enum class Way { Escape, CancelButton, CloseButton, TapBeside };
    for (Way way : {Way::Escape, Way::CancelButton, Way::CloseButton, Way::TapBeside}) {
        SCOPED_TRACE(int(way));
        // A new form for each way of leaving, so no pass starts with a dialog or value left by the
        // one before.
        Form form(server);
        form.field->setValue(old);
        // Attached after setValue(), so the initial value is not counted as a change.
        QSignalSpy changes(form.field, &LocationPickerField::valueChanged);
        QPointer<LocationPickerDialog> dialog = form.open();
        ASSERT_TRUE(dialog);
        tapMap(dialog, {100, 100});
        // Makes sure there is a different selection to discard; otherwise keeping the old value
        // would prove nothing.
        ASSERT_NE(dialog->selected(), std::optional<GeoPoint>(old));
        switch (way) {
        case Way::Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Way::CancelButton:
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            break;
        case Way::CloseButton:
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
            break;
        case Way::TapBeside:
            // The surface is at most 600 x 600 in a window of 900 x 800, so this corner belongs to
            // the dialog but lies beside its surface.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        }
        closed(dialog);
        EXPECT_EQ(form.field->value(), std::optional<GeoPoint>(old));
        EXPECT_TRUE(changes.isEmpty());
    }
}

TEST(LocationPicker, AwaitedDialogAnswersThePointOrNone)
{
    TileServer server;
    QMainWindow window;
    window.resize(500, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Small windows keep 16 pixels around the dialog.
    std::optional<GeoPoint> answer{GeoPoint{1, 1}};
    // Has to be queued before the await below, which blocks this function. The timer fires once
    // the event loop runs, and by then the show call has created the dialog.
    QTimer::singleShot(0, [&] {
        auto *dialog = window.findChild<LocationPickerDialog *>();
        ASSERT_NE(dialog, nullptr);
        // 16 pixels on both sides take 32 off each axis, which leaves 468 x 388, below the 600
        // limit.
        EXPECT_EQ(dialog->surface()->size(), QSize(500 - 32, 420 - 32));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    answer = testsupport::await(LocationPickerDialog::show(&window, settingsFor(server), std::nullopt));
    // The variable started out holding 1, 1, so being empty now shows that Escape answered with no
    // point.
    EXPECT_FALSE(answer.has_value());

    GeoPoint tapped;
    QTimer::singleShot(0, [&] {
        auto *dialog = window.findChild<LocationPickerDialog *>();
        ASSERT_NE(dialog, nullptr);
        tapped = tapMap(dialog, {120, 90});
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    });
    // Opens on 10, 10, so an answer equal to the tapped position shows that the tap replaced the
    // point passed in.
    answer = testsupport::await(LocationPickerDialog::show(&window, settingsFor(server), GeoPoint{10, 10}));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, tapped);
}

TEST(LocationPicker, DisabledFieldDoesNotOpen)
{
    TileServer server;
    Form form(server);
    form.field->setEnabled(false);
    QTest::mouseClick(form.field, Qt::LeftButton, {}, form.field->rect().center());
    // Gives a dialog opened late by the event loop the chance to appear before its absence is
    // checked.
    settle();
    EXPECT_EQ(form.field->dialog(), nullptr);
    EXPECT_EQ(form.window.findChild<LocationPickerDialog *>(), nullptr);
}

TEST(LocationPicker, RequiredMessageUntilAPositionIsChosen)
{
    TileServer server;
    Form form(server);
    const QString message = QStringLiteral("Bitte wählen Sie einen Standort aus");
    // An empty string means valid; any other text becomes the field's error.
    form.field->setValidator(
        [message](const LocationPickerField::Value &value) { return value ? QString() : message; });
    EXPECT_FALSE(form.field->validate());
    EXPECT_EQ(form.field->errorText(), message);

    QPointer<LocationPickerDialog> dialog = form.open();
    ASSERT_TRUE(dialog);
    tapMap(dialog, {200, 200});
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    closed(dialog);
    // Checked before validate() runs again: the choice itself must have cleared the message.
    EXPECT_TRUE(form.field->errorText().isEmpty()) << "the shown message follows the chosen value";
    EXPECT_TRUE(form.field->validate());
}
