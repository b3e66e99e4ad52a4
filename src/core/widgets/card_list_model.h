#pragma once
#include "core/widgets/card_content.h"

#include <QAbstractListModel>
#include <QVariant>
#include <functional>
#include <unordered_map>

// The rows of a card list: what each card shows and an opaque id the page maps back to its record.
class CardListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    struct Row {
        QVariant id;
        CardSpec card;
    };

    explicit CardListModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows);
    // Rows whose cards are made when first asked for: a long list makes the cards of the rows it
    // shows and lays out, not all of them at once. `make` gets the row and must stay valid until
    // the next setRows or setLazyRows.
    void setLazyRows(QList<QVariant> ids, std::function<CardSpec(int)> make);
    // Every row with its card made.
    const QList<Row> &rows() const;
    // The card of a valid row.
    const CardSpec &card(int row) const;
    QVariant id(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display and accessible text: the title; accessible description: the title's tags, the
    // subtitle lines (each after its tags), the chips and the trailing text, one after another.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    mutable QList<Row> m_rows;
    // lazy rows: their ids, the cards made yet by row, and how to make the others. No row is
    // built for a card not asked for: a keystroke in a long list builds no card for every row.
    QList<QVariant> m_ids;
    mutable std::unordered_map<int, CardSpec> m_made;
    std::function<CardSpec(int)> m_make;
};
