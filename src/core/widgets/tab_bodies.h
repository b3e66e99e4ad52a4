#pragma once
#include <QStackedWidget>

// The bodies of a page's tabs under its bar: they take the height left there, whatever their
// texts wrap to. A plain stack would be asked its height for the page's width at every layout,
// and so measure the wrapped texts of every tab, the hidden ones' too.
class TabBodies : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;
    bool hasHeightForWidth() const override { return false; }
};
