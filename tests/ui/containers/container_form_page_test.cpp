/*
 * Fills the container form by field name, saves it and compares the recorded requests with what
 * the form should send. New containers cover the defaults, trimming and refused input; an edit of
 * a container the server lacks covers a failed save. Since the sites load in the background, the
 * edit test waits for them before it chooses one. Tests that expect no further request let the
 * client go idle before they count.
 */
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/switch_form_field.h"
#include "ui/containers/containers_route_fixture.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

struct FormRoute : ContainersRoute {
    ContainerFormPage *openNew() { return open<ContainerFormPage>(u"/containers/new"_s); }
    ContainerFormPage *openEdit(const ContainerModel &container)
    {
        return open<ContainerFormPage>(u"/containers/%1/edit"_s.arg(container.id), container);
    }
};

// Creates a site on the shared server and returns its id. The status decides whether the form
// offers it: aktiv is offered, pausiert is not.
QString createSite(const QString &nickname, const QString &status)
{
    return idOf(TestServer::shared().createRecord(
        u"construction_sites"_s, constructionSiteBody({.nickname = nickname, .status = status}, true)));
}

} // namespace

TEST(ContainerFormPageTest, ANewContainerStartsAtTheHomeYardAndSavesTrimmedWithoutSite)
{
    FormRoute f;
    ContainerFormPage *page = f.openNew();
    Form *form = page->form();
    EXPECT_TRUE(form->value(u"isAtHomebase"_s).toBool());
    EXPECT_FALSE(page->siteField()->isVisibleTo(page));
    EXPECT_EQ(form->value(u"containerType"_s).toString(), u"m7"_s);
    EXPECT_EQ(page->typeChips(), (QStringList{u"Absetzmulde"_s, u"7 m³"_s}));

    // A site chosen and the switch turned back on leaves no site in the body.
    const QString site = createSite(unique(u"Aktiv "_s), u"aktiv"_s);
    // The order matters: the site is set while the container is away, and the switch then goes
    // back on with that value already in the form.
    form->setValue(u"isAtHomebase"_s, false);
    EXPECT_TRUE(page->siteField()->isVisibleTo(page));
    form->setValue(u"currentSiteId"_s, site);
    form->setValue(u"isAtHomebase"_s, true);
    // The blanks on both sides must be gone in the request: "  C-001  " is sent as "C-001".
    form->setValue(u"identifier"_s, u"  C-001  "_s);
    form->setValue(u"containerType"_s, u"md3"_s);
    // The chips follow the chosen type without a save: from m7 to md3 the volume drops from 7 to 3
    // m³ and the lid chip is added.
    EXPECT_EQ(page->typeChips(), (QStringList{u"Absetzmulde"_s, u"3 m³"_s, u"Mit Deckel"_s}));
    page->save();
    ASSERT_TRUE(waitFor([&] { return f.notice() == u"Container gespeichert"_s; }, 15000))
        << f.notice().toStdString();
    // Creating the site above does not count here, because the fixture filters on the containers
    // collection.
    const QList<QJsonObject> writes = f.containerRequests("POST");
    ASSERT_EQ(writes.size(), 1);
    // The whole object is compared, so a missing or an additional key fails too. No site is sent
    // as an explicit null, whereas no waste type is an empty string.
    EXPECT_EQ(writes[0], (QJsonObject{{u"identifier"_s, u"C-001"_s},
                                      {u"container_type"_s, u"md3"_s},
                                      {u"waste_type"_s, u""_s},
                                      {u"ownership"_s, u"company"_s},
                                      {u"current_site"_s, QJsonValue::Null},
                                      {u"is_at_homebase"_s, true}}));
}

TEST(ContainerFormPageTest, RefusesBlankOrHeaderEntriesAndAMissingSite)
{
    FormRoute f;
    ContainerFormPage *page = f.openNew();
    Form *form = page->form();
    // The category entries cannot be picked.
    auto *model = qobject_cast<QStandardItemModel *>(page->typeField()->comboBox()->model());
    ASSERT_NE(model, nullptr);
    QStringList headers;
    for (int i = 0; i < model->rowCount(); ++i)
        if (!(model->item(i)->flags() & Qt::ItemIsEnabled))
            headers.append(model->item(i)->text());
    EXPECT_EQ(headers, (QStringList{u"Absetzmulde"_s, u"Abrollcontainer"_s, u"Kombi"_s}));
    // The three disabled headers are among the 14 rows, which leaves 11 types to choose from.
    EXPECT_EQ(model->rowCount(), 14);

    // Blanks alone stand for a missing identifier, and switching to away makes the site required.
    form->setValue(u"identifier"_s, u"   "_s);
    form->setValue(u"isAtHomebase"_s, false);
    page->save();
    EXPECT_EQ(page->siteField()->errorText(), u"Pflichtfeld"_s);
    // Without this wait a request still on its way would be missed and the count would be empty
    // too early.
    ASSERT_TRUE(f.waitIdle());
    EXPECT_TRUE(f.containerRequests("POST").isEmpty());
}

TEST(ContainerFormPageTest, OffersActiveAndPlannedSitesAndKeepsValuesAfterARefusedSave)
{
    const QString active = createSite(u"AA " + unique(), u"aktiv"_s);
    const QString paused = createSite(u"AB " + unique(), u"pausiert"_s);
    ContainerModel missing; // removed meanwhile: the update is refused
    missing.id = u"goneformcont001"_s;
    missing.identifier = u"C-77"_s;
    // The stored site is one the form no longer offers.
    missing.currentSiteId = paused;
    FormRoute f;
    ContainerFormPage *page = f.openEdit(missing);
    ASSERT_TRUE(waitFor([&] { return !page->siteField()->items().isEmpty(); }, 15000));
    QStringList offered;
    for (const auto &item : page->siteField()->items())
        offered.append(item.value.toString());
    // Tested with contains, not as an exact list, because the shared server can hold sites from
    // other tests.
    EXPECT_TRUE(offered.contains(active));
    EXPECT_FALSE(offered.contains(paused));
    EXPECT_TRUE(page->form()->value(u"currentSiteId"_s).isNull()); // the paused site must be chosen anew

    page->form()->setValue(u"currentSiteId"_s, active);
    page->save();
    // Waits for the refusal to be shown and the button to be usable again, since the second save
    // below needs it.
    ASSERT_TRUE(waitFor([&] { return !f.notice().isEmpty() && page->saveButton()->isEnabled(); }, 15000));
    EXPECT_NE(f.notice(), u"Container gespeichert"_s);
    EXPECT_EQ(f.formPage(), page);
    EXPECT_EQ(page->form()->value(u"identifier"_s).toString(), u"C-77"_s);
    EXPECT_EQ(page->form()->value(u"currentSiteId"_s).toString(), active);
    page->save();
    ASSERT_TRUE(f.waitIdle());
    // Two updates were sent, so a refused save does not block the next one.
    EXPECT_EQ(f.containerRequests("PATCH").size(), 2);
}
