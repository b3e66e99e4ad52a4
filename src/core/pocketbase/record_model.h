#pragma once
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pb
{

// One record as the server sent it, with lenient typed reads that never fail on a missing
// or mistyped key: missing or null reads as "", 0 or false.
class RecordModel
{
public:
    RecordModel() = default;
    explicit RecordModel(QJsonObject data) : m_data(std::move(data)) {}

    QString id() const { return getString(QStringLiteral("id")); }
    QString collectionId() const { return getString(QStringLiteral("collectionId")); }
    QString collectionName() const { return getString(QStringLiteral("collectionName")); }
    QString created() const { return getString(QStringLiteral("created")); }
    QString updated() const { return getString(QStringLiteral("updated")); }

    bool has(const QString &key) const { return m_data.contains(key); }
    // True when the key is absent or JSON null.
    bool isNull(const QString &key) const;
    QJsonValue get(const QString &key) const { return m_data.value(key); }

    // A number reads as its decimal text; a bool as "true"/"false".
    QString getString(const QString &key) const;
    // A text is parsed with a decimal point; 0 when it is no number.
    double getDouble(const QString &key) const;
    // Truncates a fractional number.
    int getInt(const QString &key) const;
    qint64 getInt64(const QString &key) const;
    // A text is false only when empty, "false" or "0" (any case); a number is true when not 0.
    bool getBool(const QString &key) const;
    QJsonArray getList(const QString &key) const;
    QStringList getStringList(const QString &key) const;
    QJsonObject getObject(const QString &key) const { return m_data.value(key).toObject(); }

    // An expanded single relation may come as an object or as a list.
    std::optional<RecordModel> expandedOne(const QString &key) const;
    QList<RecordModel> expandedList(const QString &key) const;

    const QJsonObject &data() const { return m_data; }
    QJsonObject toJson() const { return m_data; }

    bool operator==(const RecordModel &other) const { return m_data == other.m_data; }

    // Reading helpers shared with models that read nested JSON values the same lenient way.
    static QString valueToString(const QJsonValue &value);
    static double valueToDouble(const QJsonValue &value);
    static bool valueToBool(const QJsonValue &value);

private:
    QJsonObject m_data;
};

} // namespace pb
