#pragma once
#include "core/widgets/form/form_field.h"

#include <QAbstractButton>
#include <functional>

// The Material on/off switch: a track with a thumb, checkable, painted from the theme.
class SwitchButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A title, a subtitle that follows the value, and a switch; the value is a bool.
class SwitchFormField : public FormField
{
    Q_OBJECT
public:
    using Subtitle = std::function<QString(bool on)>;

    SwitchFormField(const QString &key, const QString &title, Subtitle subtitle = {},
                    QWidget *parent = nullptr);

    QVariant value() const override;
    bool isOn() const;
    QString subtitle() const;
    SwitchButton *button() const { return m_switch; }

protected:
    void applyValue(const QVariant &value) override;
    QWidget *control() const override { return m_switch; }
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showSubtitle();

    SwitchButton *m_switch;
    class QLabel *m_subtitle;
    Subtitle m_subtitleFor;
};
