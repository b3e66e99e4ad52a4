#pragma once
#include "core/map/geo_point.h"
#include "core/map/map_settings.h"
#include "core/widgets/answer_once_dialog.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class MapView;
class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

// A map in a dialog on which one tap chooses a position. It lies over its window (dimmed) and
// answers the confirmed position, or none when it is left any other way: the close button,
// "Abbrechen", a tap beside it, the escape key. Like ConfirmDialog it opens with open(), never a
// blocking exec(), and answers on the next turn of the event loop after it has closed.
class LocationPickerDialog : public AnswerOnceDialog
{
    Q_OBJECT
public:
    using Answer = std::optional<GeoPoint>;

    using QWidget::show;
    static QCoro::Task<Answer> show(QWidget *parent, MapSettings settings, Answer initial);
    // The callback form: onAnswer runs once, unless `context` is gone by then.
    static LocationPickerDialog *open(QWidget *parent, const MapSettings &settings, Answer initial,
                                      const QObject *context, std::function<void(Answer)> onAnswer);

    Answer selected() const { return m_selected; }
    MapView *map() const { return m_map; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QAbstractButton *closeButton() const { return m_close; }
    QFrame *surface() const { return m_surface; }
    QString hintText() const;
    // The footer's left side as it reads: the status line, then the coordinates when there are some.
    QStringList footerLines() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    LocationPickerDialog(QWidget *parent, const MapSettings &settings, Answer initial);
    void select(GeoPoint point);
    void refresh();
    void coverWindow();

    MapSettings m_settings;
    Answer m_selected;
    QFrame *m_surface;
    MapView *m_map;
    QLabel *m_hint;
    QLabel *m_status;
    QLabel *m_coordinates;
    QAbstractButton *m_close;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
