/*
 * Holds a card list's rows in one of two modes: finished rows in m_rows, or ids plus a function
 * that makes a card when it is first asked for. Whether m_make is set picks the mode, and card,
 * rows, id and rowCount branch on it. data reads through card, so asking for a lazy row's title
 * makes that card and keeps it. Both setters replace the whole content inside a model reset.
 */
#include "core/widgets/card_list_model.h"

CardListModel::CardListModel(QObject *parent) : QAbstractListModel(parent) {}

void CardListModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_ids.clear();
    m_made.clear();
    // A maker left from a lazy list would send the readers to the emptied m_ids.
    m_make = nullptr;
    endResetModel();
}

void CardListModel::setLazyRows(QList<QVariant> ids, std::function<CardSpec(int)> make)
{
    beginResetModel();
    m_rows.clear();
    m_ids = std::move(ids);
    m_made.clear();
    m_make = std::move(make);
    endResetModel();
}

const CardSpec &CardListModel::card(int row) const
{
    // The row is not checked, so callers stay below rowCount().
    if (!m_make)
        return m_rows[row].card;
    auto found = m_made.find(row);
    if (found == m_made.end()) // the map's entries stay where they are as it grows
        found = m_made.emplace(row, m_make(row)).first;
    return found->second;
}

const QList<CardListModel::Row> &CardListModel::rows() const
{
    // Differing sizes mean the list is not built yet: 50 ids against 0 rows build 50, and the next
    // call finds 50 against 50.
    if (m_make && m_rows.size() != m_ids.size()) {
        m_rows.clear();
        m_rows.reserve(m_ids.size());
        for (int row = 0; row < m_ids.size(); ++row)
            m_rows.append(Row{m_ids.at(row), card(row)});
    }
    return m_rows;
}

QVariant CardListModel::id(int row) const
{
    if (m_make)
        return m_ids.value(row);
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : QVariant();
}

int CardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_make ? m_ids.size() : m_rows.size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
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
            // value() gives no tags for a line without an entry.
            for (const auto &tag : shown.subtitleTags.value(line))
                parts.append(tag.text);
            parts.append(shown.subtitles.at(line));
        }
        for (const auto &chip : shown.chips)
            parts.append(chip.text);
        if (!shown.trailingText.isEmpty())
            parts.append(shown.trailingText);
        // Empty texts would leave bare commas in the description.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case IdRole:
        return id(index.row());
    default:
        return {};
    }
}
