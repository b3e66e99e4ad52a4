// The booking form and its quick-entry sheets under the real theme at 1280 and 600 px wide, with
// long values and after a refused save: no label drawn smaller than its text. Set
// BRANTEL_SCREENSHOT_DIR to keep the renderings as PNG files.
#include "app/routes.h"
#include "core/map/location_picker_field.h"
#include "core/theme/app_theme.h"
#include "core/widgets/form/form.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/clients/presentation/cubits/client_form_cubit.h"
#include "features/clients/presentation/pages/client_list_page.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/presentation/pages/container_booking_form_page.h"
#include "features/container_bookings/presentation/widgets/quick_entry_sheets.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "support/drawn_text.h"
#include "support/page_helpers.h"
#include "support/route_fixture.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

using LookRoute =
    RouteFixture<ClientListPage, ClientRepository, ConstructionSiteRepository, VehicleRepository,
                 PricingRepository, ContainerBookingRepository, TourRepository>;

// Does nothing unless the directory variable is set, so a plain run leaves no files. mkpath() also
// creates missing parent directories and accepts an existing one.
void keep(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + u'/' + name + u".png"_s);
}

// Every part of the scrolled form, top to bottom, is checked and kept.
void lookThrough(QWidget *window, QWidget *page, const QString &name)
{
    // A page without a scroll area ends this helper only; the calling test goes on with its other
    // checks.
    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    int part = 0;
    // Steps down by one viewport height. The scroll bar clamps the value, so the last part may
    // overlap the one before: with a viewport of 600 and a maximum of 800 the parts start at 0,
    // 600 and 800. A form that fits has maximum 0 and gets one pass.
    for (int y = 0;; y += scroll->viewport()->height()) {
        scroll->verticalScrollBar()->setValue(y);
        settle();
        // The whole window is searched for cut labels, not just the form, so the surroundings of
        // the page are checked too.
        const QStringList cut = cutLabels(window);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ": " << cut.join(u"\n"_s).toStdString();
        keep(window, u"%1_%2"_s.arg(name).arg(part++));
        if (scroll->verticalScrollBar()->value() >= scroll->verticalScrollBar()->maximum())
            break;
    }
    // Back to the top, so the next width starts from the same position.
    scroll->verticalScrollBar()->setValue(0);
}

} // namespace

TEST(BookingFormLook, FormAndSheetsFitWideAndNarrow)
{
    // The theme goes on before the fixture builds its window, so the widgets are measured with the
    // fonts and margins of the real application.
    AppTheme::apply(*qApp);
    LookRoute f(
        {.initialLocation = u"/clients"_s, .shellRoutes = {clientsRoute(), bookingsRoute(), ordersRoute()}});
    const QString tag = unique(u"Look"_s);
    // This client exists just long enough to be chosen in the form. Its long name also tests the
    // width of the client field.
    const QString gone = idOf(f.server.createRecord(
        u"clients"_s,
        clientFormBody({.name = tag + u" Abbruch-, Erdbau- und Containerdienst GmbH & Co. KG"_s})));
    auto *page = f.open<ContainerBookingFormPage>(u"/bookings/new"_s);
    ASSERT_TRUE(waitFor([page] { return page->form()->isVisibleTo(page); }, 20000));
    Form *form = page->form();
    form->setValue(u"clientId"_s, gone);
    form->setValue(u"street"_s, u"Hinter der Alten Ziegelei am Mühlgraben 112b"_s);
    form->setValue(u"postalCode"_s, u"04109"_s);
    form->setValue(u"city"_s, u"Markranstädt-Großmiltitz"_s);
    form->setValue(u"ortsteil"_s, u"Frankenheim-Lindennaundorf"_s);
    form->setValue(u"notes"_s,
                   u"Bitte vor 7 Uhr anrufen, die Zufahrt ist eng und nur über den Hof zu erreichen."_s);
    page->locationField()->setValue(GeoPoint{51.3, 12.3});
    // Deleting the chosen client behind the form's back makes the server refuse the booking, while
    // the form's own checks still pass.
    ASSERT_EQ(f.server.admin("DELETE", u"/api/collections/clients/records/"_s + gone).status, 204);
    page->submit(ContainerBookingFormPage::SaveAction::save);
    // The notice marks the refusal as having arrived; the layout is examined in that state, with
    // the long values still in the fields.
    ASSERT_TRUE(waitFor([&] { return !f.notice().isEmpty(); }, 15000));
    f.waitIdle();

    // The same page is resized rather than reopened, so the narrow pass also covers a layout that
    // shrinks from 1280 to 600.
    for (const int width : {1280, 600}) {
        f.window.resize(width, 800);
        settle();
        lookThrough(&f.window, page, u"booking_form_%1"_s.arg(width));
        // Qt takes a single & in a button text as a shortcut mark and does not draw it. Comparing
        // the drawn text, not the text property, proves that the & reaches the screen.
        EXPECT_EQ(drawnTexts(page->saveAndQuotationButton()).join(QString()), u"Speichern & Angebot"_s);
        EXPECT_EQ(drawnTexts(page->saveAndOrderButton()).join(QString()),
                  u"Speichern & Auftragsbestätigung"_s);

        // The sheet gets a cubit and repository of its own, on the client of the signed-in user,
        // and is a child of the page.
        auto *client = new CreateClientSheet(
            page, std::make_shared<ClientFormCubit>(std::make_shared<ClientRepository>(*f.user.client)),
            MapSettings::fromBuild());
        client->open();
        // Switched to a company first, so the long company name is shown; the address stays empty
        // on purpose.
        client->form()->setValue(u"isCompany"_s, true);
        client->form()->setValue(u"companyName"_s, u"Abbruch-, Erdbau- und Containerdienst GmbH & Co. KG"_s);
        client->save(); // the required fields show their messages
        settle();
        // A sheet wider than the window would be cut at its edge, even if its labels fit inside
        // it.
        EXPECT_LE(client->width(), width);
        EXPECT_TRUE(cutLabels(client).isEmpty()) << cutLabels(client).join(u"\n"_s).toStdString();
        keep(client, u"client_sheet_%1"_s.arg(width));
        // Closed before the site sheet opens, so the two never overlap in a rendering.
        client->reject();

        auto *site = new CreateSiteSheet(page,
                                         std::make_shared<ConstructionSiteFormCubit>(
                                             std::make_shared<ConstructionSiteRepository>(*f.user.client)),
                                         std::nullopt, MapSettings::fromBuild());
        site->open();
        // The sheet fetches lists after opening; saving and measuring wait until those requests
        // are done.
        f.waitIdle();
        // Nothing has been filled in, so the messages of the required fields take part in the
        // layout.
        site->save();
        settle();
        EXPECT_LE(site->width(), width);
        EXPECT_TRUE(cutLabels(site).isEmpty()) << cutLabels(site).join(u"\n"_s).toStdString();
        keep(site, u"site_sheet_%1"_s.arg(width));
        site->reject();
        // Lets the sheet close before the next round resizes the window.
        settle();
    }
}
