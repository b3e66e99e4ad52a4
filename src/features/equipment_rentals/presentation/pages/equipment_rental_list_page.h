/*
 * Declares a page that shares one cubit with the content it hosts: the page picks the panel face
 * from the state, while the content draws the cards from that same state.
 */
#pragma once
#include <QWidget>
#include <memory>

class EquipmentRentalListCubit;
class RentalListContent;
class Router;
class StatePanel;

// The page at /equipment-rentals: every rental with the status chips and the search.
class EquipmentRentalListPage : public QWidget
{
    Q_OBJECT
public:
    EquipmentRentalListPage(std::shared_ptr<EquipmentRentalListCubit> cubit, Router &router,
                            QWidget *parent = nullptr);

    StatePanel *panel() const { return m_panel; }
    RentalListContent *content() const { return m_content; }

private:
    void render();
    void reload();
    void openNew();

    std::shared_ptr<EquipmentRentalListCubit> m_cubit;
    // A plain reference, so the router must outlive the page.
    Router &m_router;
    StatePanel *m_panel;
    RentalListContent *m_content;
};
