#pragma once
#include "core/map/map_settings.h"
#include "features/shared/data/models/client_model.h"

#include <QColor>
#include <QList>
#include <QWidget>

class MapView;
class QLabel;

// The list page's map: the home yard, one tag per shown client and a legend counted over them.
class ClientMapTab : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor companyColor{0xFF3F51B5}; // indigo
    static inline const QColor privateColor{0xFF009688}; // teal
    static inline const QColor homeColor{0xFFE91E63};    // pink

    explicit ClientMapTab(MapSettings settings, QWidget *parent = nullptr);

    void setClients(const QList<ClientModel> &clients);
    MapView *mapView() const { return m_map; }
    // "Firmen (n)", "Privat (n)", "Gesamt: n"
    QStringList legendLines() const;

Q_SIGNALS:
    void clientTapped(const ClientModel &client);

private:
    MapSettings m_settings;
    MapView *m_map;
    QLabel *m_companies;
    QLabel *m_private;
    QLabel *m_total;
    QList<ClientModel> m_clients;
};
