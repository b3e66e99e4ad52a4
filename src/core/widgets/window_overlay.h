#pragma once
#include <QWidget>
#include <functional>

// A page shown over the whole window of another page, following the window's size: for a page
// that belongs to the one below it and has no address of its own.
class WindowOverlay : public QWidget
{
    Q_OBJECT
public:
    // onClosed runs when the overlay goes, however it goes.
    WindowOverlay(QWidget *window, std::function<void()> onClosed = {});
    ~WindowOverlay() override;

    QWidget *page() const { return m_page; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend WindowOverlay *showOverWindow(QWidget *, QWidget *, std::function<void()>);
    QWidget *m_window;
    QWidget *m_page = nullptr;
    std::function<void()> m_onClosed;
};

// Shows the page over the window of `from` and focuses it. The overlay (with the page) is deleted
// when `from` goes away; the page closes it earlier by deleting the overlay (deleteLater on
// page->parent()).
WindowOverlay *showOverWindow(QWidget *from, QWidget *page, std::function<void()> onClosed = {});
