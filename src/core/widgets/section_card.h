#pragma once
#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QVBoxLayout;

// One section of a record's detail page: a card whose header row holds a small icon in the
// theme's primary colour and the title in bold, with the content 12 below it.
class SectionCard : public QFrame
{
    Q_OBJECT
public:
    SectionCard(const QString &icon, const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // Where the content goes.
    QVBoxLayout *body() const { return m_body; }

private:
    QLabel *m_title;
    QVBoxLayout *m_body;
};

// A full-width box tinted with one colour (the fill at 10 %, the border at 30 %), such as a
// record's status.
class TintedBox : public QFrame
{
    Q_OBJECT
public:
    explicit TintedBox(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
