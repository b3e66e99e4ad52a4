#pragma once
#include <QWidget>

class QLabel;

// The empty face of a screen: a large icon and a text, centred.
class EmptyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyPanel(const QString &icon = {}, const QString &text = {}, QWidget *parent = nullptr);

    void set(const QString &icon, const QString &text);
    QString text() const;

private:
    QLabel *m_icon;
    QLabel *m_text;
};
