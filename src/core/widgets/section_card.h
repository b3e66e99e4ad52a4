#pragma once
#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QVBoxLayout;

// One section of a detail page: a card whose head row shows a small icon in the primary colour and
// the title in bold, with the section's content below.
class SectionCard : public QFrame
{
    Q_OBJECT
public:
    SectionCard(const QString &icon, const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // Where the content goes.
    QVBoxLayout *body() const { return m_body; }
    // A wrapped text line of the content; bold for a name.
    QLabel *addText(const QString &text, bool bold = false);

private:
    QString m_title;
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
