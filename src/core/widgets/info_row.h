#pragma once
#include <QWidget>

class QLabel;

// A labelled value on a detail page: a small muted icon, the label small and muted, the value in
// large type under it. Long values wrap; the row is as tall as its wrapped text.
class InfoRow : public QWidget
{
    Q_OBJECT
public:
    InfoRow(const QString &icon, const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;

private:
    QLabel *m_label;
    QLabel *m_value;
};
