#pragma once
#include "features/construction_sites/presentation/widgets/site_timeline_layout.h"

#include <QWidget>
#include <functional>

class EmptyPanel;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The planning timeline of the sites that have both planned dates: a month header, one row per
// site with its bar and the today line, and a footer naming today.
class SiteTimelineView : public QWidget
{
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const ConstructionSiteModel &site)>;

    explicit SiteTimelineView(OpenHandler onOpen, QWidget *parent = nullptr);

    // `now` is the moment the layout counts from (the current time on screen).
    void setSites(const QList<ConstructionSiteModel> &sites,
                  const QDateTime &now = QDateTime::currentDateTime());

    const SiteTimelineLayout &layout() const { return m_layout; }
    // The texts on screen, for tests and screen readers: header cells, footer, empty text.
    QStringList headerTexts() const;
    QString footerText() const;
    // Empty while rows are shown.
    QString emptyText() const;
    // Opens the row's site as a tap on its bar does.
    void openRow(int row);

private:
    void clearRows();

    OpenHandler m_onOpen;
    SiteTimelineLayout m_layout;
    QStackedWidget *m_faces;
    EmptyPanel *m_emptyWithIcon;
    QLabel *m_emptyPlain;
    QWidget *m_timeline;
    QWidget *m_header;
    QVBoxLayout *m_rows;
    QLabel *m_footer;
};
