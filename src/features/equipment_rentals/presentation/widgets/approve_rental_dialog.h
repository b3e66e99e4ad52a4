#pragma once
#include "features/equipment/data/models/equipment_model.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

class EquipmentRentalListCubit;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

// "Gerät auswählen": the machines the rental can be approved with (rentable, available, of the
// requested category and held by no other approved or active rental on one of its days). A
// failed look-up shows its text with "Erneut versuchen". "Genehmigen" hands the chosen machine
// to the page and stays open until the page closes it; "Abbrechen" closes it.
class ApproveRentalDialog : public QDialog
{
    Q_OBJECT
public:
    ApproveRentalDialog(EquipmentRentalModel rental, std::shared_ptr<EquipmentRentalListCubit> cubit,
                        QWidget *parent = nullptr);

    // Reads the machines again (after a refused approval, say).
    void reload();
    // While the page waits for the server nothing can be chosen or pressed.
    void setBusy(bool busy);

    bool isLoading() const;
    QList<QRadioButton *> choices() const { return m_choices; }
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *retryButton() const { return m_retry; }
    // What the dialog says besides the choices: the empty or the failure text.
    QString messageText() const;

Q_SIGNALS:
    void approveChosen(const QString &equipmentId);

private:
    QCoro::Task<> load();
    void showChoices(const QList<EquipmentModel> &items);
    void showFailure(const QString &text);
    void followChoice();

    EquipmentRentalModel m_rental;
    std::shared_ptr<EquipmentRentalListCubit> m_cubit;
    QList<EquipmentModel> m_items;
    QList<QRadioButton *> m_choices;
    QButtonGroup *m_group;
    QStackedWidget *m_faces;
    QLabel *m_emptyText;
    QLabel *m_failureText;
    QPushButton *m_retry;
    QVBoxLayout *m_choiceColumn;
    QPushButton *m_approve;
    QPushButton *m_cancel;
    bool m_busy = false;
    int m_generation = 0; // answers of an earlier read are dropped
};
