#pragma once
#include <QPushButton>

class ProgressSpinner;

// A submit button that, while busy, is disabled and shows a small spinner (20 by 20) in place of
// its text. Its accessible name stays the text throughout.
class BusyButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BusyButton(const QString &text, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QString label() const { return m_label; }
    ProgressSpinner *spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ProgressSpinner *m_spinner;
    QString m_label;
    bool m_busy = false;
};
