#pragma once
#include "core/widgets/card_content.h"

#include <QAbstractListModel>
#include <QVariant>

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
    const QList<Row> &rows() const { return m_rows; }
    // The card of a valid row.
    const CardSpec &card(int row) const { return m_rows.at(row).card; }
    QVariant id(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display and accessible text: the title; accessible description: the subtitle lines, the
    // chips and the trailing text, one after another.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Row> m_rows;
};
