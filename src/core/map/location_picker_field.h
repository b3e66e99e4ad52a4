#pragma once
#include "core/map/geo_point.h"
#include "core/map/map_settings.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

// QPointer needs the complete type wherever the field is destroyed or assigned.
#include "core/map/location_picker_dialog.h"
class QLabel;

// The form field "location" (label "Koordinaten"): shows whether a position is chosen and opens
// LocationPickerDialog on a tap. The value is a position or none; a cancelled dialog changes nothing.
class LocationPickerField : public QWidget
{
    Q_OBJECT
public:
    using Value = std::optional<GeoPoint>;
    // Gets the current value and gives an error text, or an empty text when the value is fine.
    using Validator = std::function<QString(const Value &)>;

    static QString key() { return QStringLiteral("location"); }

    explicit LocationPickerField(MapSettings settings, QWidget *parent = nullptr);

    Value value() const { return m_value; }
    // Sets the value from the program (say, after an address look-up).
    void setValue(const Value &value);

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // Runs the validator and shows its message under the field; true when there is none.
    bool validate();
    QString errorText() const;

    // What the field reads: "Standort wählen", or "Standort ausgewählt" and the coordinates.
    QStringList lines() const;
    // The dialog opened by the last tap, while it is open.
    LocationPickerDialog *dialog() const { return m_dialog; }
    // Opens the dialog, as a tap does (nothing happens while the field is disabled).
    void openPicker();

Q_SIGNALS:
    void valueChanged();
    // The user chose a position in the dialog.
    void edited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void picked(Value point);

    MapSettings m_settings;
    Value m_value;
    Validator m_validator;
    bool m_showsError = false;
    QWidget *m_box;
    QLabel *m_statusIcon;
    QLabel *m_status;
    QLabel *m_coordinates;
    QLabel *m_mapIcon;
    QLabel *m_error;
    QPointer<LocationPickerDialog> m_dialog;
};
