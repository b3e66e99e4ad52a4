#pragma once
#include <QFrame>

// A line of one logical pixel in outline-variant.
class Divider : public QFrame
{
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
};
