#pragma once
#include "features/shared/presentation/week_timeline.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class StatePanel;

// The grid of a four-week timeline, painted: the head row of days stays in place when the rows
// scroll up and down, the name column when they scroll sideways. Only what is in view is drawn,
// so a long list scrolls as smoothly as a short one: a scroll moves the pixels on screen and
// paints the uncovered strip, and bars, name cells and day heads are drawn once into pictures
// that a frame only places.
class TimelineGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TimelineGrid(QWidget *parent = nullptr);

    void setContent(TimelineWindow window, QString nameHead, QList<TimelineRow> rows,
                    QDate today = QDate::currentDate());
    const TimelineWindow &window() const { return m_window; }
    const QList<TimelineRow> &rows() const { return m_rows; }
    // The two lines of each day head, "Mo.\n06.", in column order.
    QStringList dayHeads() const;
    QDate today() const { return m_today; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;

private:
    void updateRanges();
    void prepare();
    void dropLooks();
    // An empty picture of the size in device pixels, filled with `ground`, ready to draw on in widget
    // pixels. An opaque ground keeps the picture without alpha, which a frame copies instead of blends.
    QPixmap blankLook(QSize size, const QColor &ground = Qt::transparent) const;
    const QPixmap &barLook(int row, int bar);
    const QPixmap &nameLook(int row);
    const QPixmap &headLook(int column);
    const QPixmap &dayCellsLook();
    const QPixmap &cornerLook();

    // Laid out once per content, so a frame only draws: bar places, cut labels and day heads. The
    // looks are made when first in view and dropped with the content or a change of pixel ratio.
    struct PreparedBar {
        QRect rect;
        QColor fill, border, text;
        QString label;
        QPixmap look;
    };
    struct PreparedRow {
        QString title, subtitle;
        QList<PreparedBar> bars;
        QPixmap look;
    };
    QList<PreparedRow> m_prepared;
    QStringList m_heads;
    QList<QPixmap> m_headLooks;
    QPixmap m_dayCellsLook; // one row's day cells, weekends shaded
    QPixmap m_cornerLook;
    qreal m_lookRatio = 0;
    TimelineWindow m_window;
    QString m_nameHead;
    QList<TimelineRow> m_rows;
    QDate m_today;
};

// A timeline with its faces: progress while loading, the error with "Erneut versuchen", and the
// loaded grid under the week's navigation row and the legend. It holds no state holder; the
// vehicle and equipment timelines feed it and follow its signals.
class WeekTimelineView : public QWidget
{
    Q_OBJECT
public:
    using Legend = QList<QPair<QString, QColor>>;

    WeekTimelineView(QString nameHead, Legend legend, QWidget *parent = nullptr);

    void showNothing();
    void showLoading();
    void showError(const QString &message);
    void showGrid(const TimelineWindow &window, QList<TimelineRow> rows);

    StatePanel *panel() const { return m_panel; }
    TimelineGrid *grid() const { return m_grid; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    // "dd.MM.yyyy - dd.MM.yyyy"
    QString rangeText() const;

Q_SIGNALS:
    void previousWeek();
    void nextWeek();
    void retry();

private:
    QString m_nameHead;
    StatePanel *m_panel;
    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_range;
    TimelineGrid *m_grid;
};
