#pragma once
#include "core/widgets/form/form_field.h"

#include <QCalendarWidget>
#include <QDate>
#include <QPointer>

class QLineEdit;
class QToolButton;

// A date that may be empty: shown as "dd.MM.yyyy", picked from a German calendar that opens on
// a click. The value is a valid QDate within the field's range (by default 1900 to 2199), or null
// while no date is chosen; anything else given or picked is refused.
class DateFormField : public FormField
{
    Q_OBJECT
public:
    struct Options {
        QString label{};
        QString hint{};
        QString prefixIcon = QStringLiteral("calendar_today");
        bool clearable = true;
        QDate firstDate{};
        QDate lastDate{};
    };

    DateFormField(const QString &key, const Options &options, QWidget *parent = nullptr);
    ~DateFormField() override;

    QVariant value() const override;
    QDate date() const { return m_date; }
    QString text() const;
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *clearButton() const { return m_clear; }
    // The open calendar, or null.
    QCalendarWidget *calendar() const { return m_calendar; }
    void openCalendar();

protected:
    void applyValue(const QVariant &value) override;
    QWidget *control() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool accepts(const QDate &date) const;
    void display(const QDate &date);
    void pick(const QDate &date);

    QLineEdit *m_edit;
    QToolButton *m_clear = nullptr;
    QPointer<QCalendarWidget> m_calendar;
    QDate m_date{};
    QDate m_first, m_last;
};
