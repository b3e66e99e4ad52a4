#pragma once
#include "features/equipment/data/models/equipment_model.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class CardListView;
class EquipmentListCubit;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Router;

// The page at /equipment/:id: the item it was given, never read again. It deletes through its
// route's own, never-loaded list cubit.
class EquipmentDetailPage : public QWidget
{
    Q_OBJECT
public:
    EquipmentDetailPage(EquipmentModel item, std::shared_ptr<EquipmentListCubit> cubit, Router &router,
                        QWidget *parent = nullptr);

    const EquipmentModel &item() const { return m_item; }
    QStringList headings() const;
    // The texts of the chips under the header: category, status, "Vermietbar".
    QStringList chipTexts() const;
    // "Tagessatz (€): 45.00 €", or empty without a rate.
    QString rateText() const;
    // Title and subtitle of the place card; whether a tap opens the site.
    QString placeTitle() const;
    QString placeSubtitle() const;
    bool placeOpensSite() const { return m_opensSite; }
    // "Einsatz von …", "Einsatz bis …" as shown; empty without dates.
    QStringList assignmentTexts() const;
    QString notesText() const;
    CardListView *placeCard() const { return m_place; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    bool isDeleting() const { return m_deleting; }

    void openEdit();
    // Asks first; the page closes only once the server has deleted the item.
    void askDelete();

private:
    void buildContent(QVBoxLayout *column);
    void buildPlace(QVBoxLayout *column);
    void buildAssignment(QVBoxLayout *column);
    void openSite();
    void setDeleting(bool deleting);

    EquipmentModel m_item;
    std::shared_ptr<EquipmentListCubit> m_cubit;
    Router &m_router;
    CardListView *m_place = nullptr;
    QLabel *m_rate = nullptr;
    QLabel *m_notes = nullptr;
    QList<QLabel *> m_assignment;
    bool m_opensSite = false;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    bool m_deleting = false;
};
