#pragma once
#include <QAbstractButton>
#include <QString>

// One destination of the navigation frame: an icon in a pill-shaped indicator and its label, drawn
// in the Material 3 forms of the rail (label below), the bar (label below, wider pill) and the
// drawer (one row). The frame sets the selection; a click, Space, Return or Enter, and a screen
// reader's press or toggle all emit clicked(), which navigates. Arrow keys move to the next entry.
class NavEntry : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Kind { Rail, Bar, Drawer };

    NavEntry(Kind kind, const QString &label, QString icon, QWidget *parent);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    // The selection is the frame's, never the click's.
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
    QString m_icon;
};
