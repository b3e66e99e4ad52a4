#pragma once
#include "features/offer_builder/data/models/offer_draft.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

class OfferBuilderCubit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Router;
class SearchField;
class TapFrame;

// One record offered by a RecordPickSheet.
struct RecordChoice {
    QString id;
    QString title;
    QString subtitle;
};

// A searchable choice of one record in a sheet over the lower 80 % of the window: a search
// field, "Neu anlegen" and the matching records. Every word of the search must occur in a
// record's title or subtitle. Opened with open(); answers once and deletes itself.
class RecordPickSheet : public QDialog
{
    Q_OBJECT
public:
    RecordPickSheet(QWidget *parent, const QString &label, QList<RecordChoice> choices);

    // The records that match the search text, in the given order.
    static QList<int> matching(const QString &search, const QStringList &haystacks);

    SearchField *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QPushButton *createButton() const { return m_create; }
    // What the list shows now, one title per line.
    QStringList shownTitles() const;
    void pick(int shownRow);

Q_SIGNALS:
    // The id of the chosen record.
    void picked(const QString &id);
    // "Neu anlegen": the sheet has closed without a choice.
    void createWanted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void filter(const QString &search);

    QList<RecordChoice> m_choices;
    QStringList m_haystacks;
    QList<int> m_shown;
    SearchField *m_search;
    QPushButton *m_create;
    QListWidget *m_list;
};

// The top of the builder's body: client and site rows, the review marker and the details group
// (title, date, introduction, closing text, notes). Reads the holder's header on every rebuild and
// writes only through it; the fields are made anew only when another offer or load generation
// comes, so what is typed stays.
class OfferHeaderPanel : public QWidget
{
    Q_OBJECT
public:
    OfferHeaderPanel(std::shared_ptr<OfferBuilderCubit> cubit, Router &router, QWidget *parent = nullptr);

    void rebuild();
    void chooseClient();
    void chooseSite();

    QLabel *clientText() const { return m_clientText; }
    QLabel *siteText() const { return m_siteText; }
    QToolButton *removeSiteButton() const { return m_removeSite; }
    QLabel *reviewMarker() const { return m_review; }
    QToolButton *detailsToggle() const { return m_detailsToggle; }
    bool detailsOpen() const;
    QPlainTextEdit *field(OfferHeaderField value) const;
    // The sheet open now, if any.
    RecordPickSheet *openSheet() const { return m_sheet; }

private:
    void buildFields();
    void openPicker(const QString &label, QList<RecordChoice> choices,
                    std::function<void(const QString &)> onPick, QString createRoute);

    std::shared_ptr<OfferBuilderCubit> m_cubit;
    Router &m_router;
    TapFrame *m_clientRow;
    QLabel *m_clientText;
    QLabel *m_clientArrow;
    TapFrame *m_siteRow;
    QLabel *m_siteText;
    QToolButton *m_removeSite;
    QLabel *m_review;
    QToolButton *m_detailsToggle;
    QLabel *m_detailsTitle;
    QWidget *m_details;
    QVBoxLayout *m_detailsColumn;
    QList<std::pair<OfferHeaderField, QPlainTextEdit *>> m_fields;
    QString m_detailsIdentity;
    QString m_fieldsIdentity;
    QPointer<RecordPickSheet> m_sheet;
};
