#pragma once
#include "core/map/map_settings.h"
#include "features/container_bookings/data/models/container_booking_model.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppBar;
class ContainerBookingListCubit;
class MapView;
class QPushButton;
class QToolButton;
class Router;
class SectionCard;

// The page at /bookings/:id: the booking it was handed, in sections, with its documents, and the
// workflow: accept with a home-yard container, decline, edit, delete, start an offer. The booking
// is never read again. Accept, decline and delete go through the page's own holder and wait for
// the server: a refusal shows the server's text and the page stays; a success closes it with true.
class ContainerBookingDetailPage : public QWidget
{
    Q_OBJECT
public:
    ContainerBookingDetailPage(ContainerBookingModel booking,
                               std::shared_ptr<ContainerBookingListCubit> cubit, Router &router,
                               MapSettings mapSettings, QWidget *parent = nullptr);

    const ContainerBookingModel &booking() const { return m_booking; }
    AppBar *appBar() const { return m_bar; }
    QToolButton *offerButton() const { return m_offer; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    // Null unless the booking is pending.
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *declineButton() const { return m_decline; }
    // The sections' titles, top to bottom, and the texts of one section.
    QStringList sectionTitles() const;
    QStringList sectionTexts(const QString &title) const;
    // Null without a position.
    MapView *map() const { return m_map; }
    // The document rows, in the record's order.
    QList<QWidget *> documentRows() const { return m_documentRows; }

private:
    void buildBanner(class QVBoxLayout *column);
    void buildSections(class QVBoxLayout *column, MapSettings mapSettings);
    QWidget *documentRow(const OfferModel &offer);
    void openEdit();
    void openOffer();
    void openDocument(const OfferModel &offer);
    void setBusy(bool busy);
    QCoro::Task<> chooseAndAccept();
    QCoro::Task<> confirmAndDecline();
    QCoro::Task<> confirmAndDelete();
    // Waits for the write: a refusal shows the server's text and the page stays; a success shows
    // doneText and closes the page with true.
    QCoro::Task<> finishWrite(QCoro::Task<std::optional<QString>> write, QString doneText);

    ContainerBookingModel m_booking;
    std::shared_ptr<ContainerBookingListCubit> m_cubit;
    Router &m_router;
    AppBar *m_bar;
    QToolButton *m_offer;
    QToolButton *m_edit;
    QToolButton *m_delete;
    QPushButton *m_accept = nullptr;
    QPushButton *m_decline = nullptr;
    MapView *m_map = nullptr;
    QList<SectionCard *> m_sections;
    QList<QWidget *> m_documentRows;
    bool m_busy = false;
};

// "123.45 €": a document's gross total as the documents section shows it.
QString documentAmountText(double amount);
