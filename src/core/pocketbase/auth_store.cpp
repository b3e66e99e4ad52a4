/*
 * Holds the sign-in token and user record and passes on each change. save and clear first change
 * the members, then run the save step at once, then queue changed() for the event loop.
 * loadEncoded reads the stored form and goes through save, so loading triggers both as well.
 * Validity is worked out from the token at each call and not stored.
 */
#include "core/pocketbase/auth_store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMetaObject>

namespace pb
{

AuthStore::AuthStore(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<std::optional<pb::RecordModel>>();
}

bool AuthStore::isTokenValid(const QString &token)
{
    const auto parts = token.split(u'.');
    if (parts.size() != 3)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded)
        return false;
    // A payload that is not a JSON object gives an empty one, so exp is missing and the token
    // counts as invalid.
    const auto payload = QJsonDocument::fromJson(*decoded).object();
    const auto exp = payload.value(QStringLiteral("exp"));
    double expiry = 0;
    if (exp.isDouble()) {
        // The expiry is accepted as a number or as numeric text, 1700000000 or "1700000000". At
        // exactly that second the token is already invalid.
        expiry = exp.toDouble();
    } else if (exp.isString()) {
        bool ok = false;
        expiry = exp.toString().toDouble(&ok);
        if (!ok)
            return false;
    } else {
        return false;
    }
    return expiry > static_cast<double>(QDateTime::currentSecsSinceEpoch());
}

bool AuthStore::isValid() const
{
    return isTokenValid(m_token);
}

QString AuthStore::encoded() const
{
    QJsonObject object{{QStringLiteral("token"), m_token},
                       {QStringLiteral("model"), m_record ? QJsonValue(m_record->data()) : QJsonValue()}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void AuthStore::save(const QString &token, const std::optional<RecordModel> &record)
{
    m_token = token;
    m_record = record;
    // encoded() reads the members, so they must be set before this step.
    if (m_saveStep)
        m_saveStep(encoded());
    announce();
}

void AuthStore::clear()
{
    m_token.clear();
    m_record.reset();
    if (m_saveStep)
        m_saveStep(QString());
    announce();
}

bool AuthStore::loadEncoded(const QString &text)
{
    // clear() hands the save step an empty text; loading that text back ends here and changes
    // nothing.
    if (text.trimmed().isEmpty())
        return false;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const auto object = doc.object();
    const auto model = object.value(QStringLiteral("model"));
    save(object.value(QStringLiteral("token")).toString(),
         RecordModel(model.isObject() ? model.toObject() : QJsonObject()));
    return true;
}

void AuthStore::announce()
{
    // Listeners hear of the change after it has been made, from the event loop.
    QMetaObject::invokeMethod(
        this, [this, token = m_token, record = m_record] { Q_EMIT changed(token, record); },
        Qt::QueuedConnection);
}

} // namespace pb
