#include "core/widgets/card_list_model.h"

CardListModel::CardListModel(QObject *parent) : QAbstractListModel(parent) {}

void CardListModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_made.clear();
    m_make = nullptr;
    endResetModel();
}

void CardListModel::setLazyRows(QList<QVariant> ids, std::function<CardSpec(int)> make)
{
    beginResetModel();
    m_rows.clear();
    m_rows.resize(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        m_rows[i].id = std::move(ids[i]);
    m_made.assign(std::size_t(ids.size()), false);
    m_make = std::move(make);
    endResetModel();
}

const CardSpec &CardListModel::card(int row) const
{
    Row &entry = m_rows[row];
    if (m_make && !m_made[std::size_t(row)]) {
        entry.card = m_make(row);
        m_made[std::size_t(row)] = true;
    }
    return entry.card;
}

const QList<CardListModel::Row> &CardListModel::rows() const
{
    if (m_make)
        for (int row = 0; row < m_rows.size(); ++row)
            card(row);
    return m_rows;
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
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card(index.row()).title;
    case Qt::AccessibleDescriptionRole: {
        const CardSpec &shown = card(index.row());
        QStringList parts;
        for (const auto &tag : shown.titleTags)
            parts.append(tag.text);
        for (qsizetype line = 0; line < shown.subtitles.size(); ++line) {
            for (const auto &tag : shown.subtitleTags.value(line))
                parts.append(tag.text);
            parts.append(shown.subtitles.at(line));
        }
        for (const auto &chip : shown.chips)
            parts.append(chip.text);
        if (!shown.trailingText.isEmpty())
            parts.append(shown.trailingText);
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case IdRole:
        return m_rows.at(index.row()).id;
    default:
        return {};
    }
}
