#pragma once
#include <QPushButton>

// The floating extended action button (icon and label) at the bottom right of its parent, 16 logical
// pixels from the edges; it follows the parent's size and stays above its siblings.
class ExtendedFab : public QPushButton
{
    Q_OBJECT
public:
    ExtendedFab(const QString &icon, const QString &label, QWidget *parent);

    static constexpr int kMargin = 16;

    // A new label (and accessible name); the button keeps its corner.
    void setLabel(const QString &label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();
};
