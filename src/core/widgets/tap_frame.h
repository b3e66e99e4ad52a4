#pragma once
#include <QFrame>
#include <functional>

// A frame that acts as one button: a click on it, Return, Enter or Space runs onTap.
class TapFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TapFrame(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
};
