#pragma once
#include "core/widgets/record_navigation.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class ApproveRentalDialog;
class CardListView;
class EquipmentRentalListCubit;
class MapView;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Router;

// The page at /equipment-rentals/:id: the rental as handed over, with the buttons of its status.
// Every change waits for the server: while it runs the actions are off; a refusal shows the
// server's text and the page stays; a success shows its notice and closes the page with true, so
// the list below reloads after the write.
class EquipmentRentalDetailPage : public QWidget
{
    Q_OBJECT
public:
    EquipmentRentalDetailPage(EquipmentRentalModel rental, std::shared_ptr<EquipmentRentalListCubit> cubit,
                              Router &router, QWidget *parent = nullptr);

    // The status buttons shown, in order.
    QList<QPushButton *> statusButtons() const { return m_statusButtons; }
    QToolButton *createOfferAction() const { return m_offer; }
    QToolButton *editAction() const { return m_edit; }
    QToolButton *deleteAction() const { return m_delete; }
    // The section cards' titles, in order.
    QStringList sectionTitles() const;
    // The texts of one section card, in order; empty when the card is not there.
    QStringList sectionTexts(const QString &title) const;
    CardListView *documentsView() const { return m_documents; }
    MapView *mapView() const { return m_map; }
    ApproveRentalDialog *approveDialog() const;

private:
    void buildBanner(QVBoxLayout *column);
    void buildSections(QVBoxLayout *column);
    using StatusChange = QCoro::Task<std::optional<QString>> (EquipmentRentalListCubit::*)(QString);
    void askChange(ChangeQuestion question, StatusChange change, QString doneText);
    void askApprove();
    void askReject();
    void askActivate();
    void askComplete();
    void askDelete();
    QCoro::Task<> approveWith(QString equipmentId);
    void openOffer();
    void openEdit();
    void openDocument(int row);
    void setBusy(bool busy);

    EquipmentRentalModel m_rental;
    std::shared_ptr<EquipmentRentalListCubit> m_cubit;
    Router &m_router;
    QToolButton *m_offer;
    QToolButton *m_edit;
    QToolButton *m_delete;
    QList<QPushButton *> m_statusButtons;
    CardListView *m_documents = nullptr;
    MapView *m_map = nullptr;
    QPointer<ApproveRentalDialog> m_approveDialog;
    bool m_busy = false;
};
