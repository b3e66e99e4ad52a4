#pragma once
#include <QWidget>

// The loading face of a screen: a centred progress indicator.
class LoadingPanel : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingPanel(QWidget *parent = nullptr);
};
