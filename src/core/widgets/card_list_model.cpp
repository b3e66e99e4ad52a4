#include "core/widgets/card_list_model.h"

CardListModel::CardListModel(QObject *parent) : QAbstractListModel(parent) {}

void CardListModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant CardListModel::id(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : QVariant();
}

int CardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.card.title;
    case Qt::AccessibleDescriptionRole: {
        QStringList parts = row.card.subtitles;
        for (const auto &chip : row.card.chips)
            parts.append(chip.text);
        if (!row.card.trailingText.isEmpty())
            parts.append(row.card.trailingText);
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case IdRole:
        return row.id;
    default:
        return {};
    }
}
