#include "core/pocketbase/error_text.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pb
{

namespace
{

// The server names the first refused field in "data": {"name": {"code": …, "message": …}}.
QString firstFieldMessage(const QJsonObject &data)
{
    for (auto it = data.begin(); it != data.end(); ++it) {
        const QString message = it.value().toObject().value("message"_L1).toString().trimmed();
        if (!message.isEmpty())
            return it.key() + u": "_s + message;
    }
    return {};
}

QString describe(const QString &dump)
{
    static const QString statusMark = u", statusCode: "_s;
    static const QString responseMark = u", response: "_s;
    static const QString originalMark = u", originalError: "_s;
    const qsizetype statusAt = dump.indexOf(statusMark);
    const qsizetype responseAt = dump.indexOf(responseMark, statusAt);
    const qsizetype originalAt = dump.lastIndexOf(originalMark);
    if (statusAt < 0 || responseAt < 0 || originalAt < responseAt)
        return {};
    bool ok = false;
    const int status =
        dump.mid(statusAt + statusMark.size(), responseAt - statusAt - statusMark.size()).toInt(&ok);
    if (!ok)
        return {};
    if (status == 0)
        return dump.contains(u"isAbort: true"_s) ? u"Anfrage abgebrochen"_s
                                                 : u"Keine Verbindung zum Server. Bitte Netzwerk prüfen."_s;
    const qsizetype jsonFrom = responseAt + responseMark.size();
    const QJsonObject response =
        QJsonDocument::fromJson(dump.mid(jsonFrom, originalAt - jsonFrom).toUtf8()).object();
    QString message = response.value("message"_L1).toString().trimmed();
    const QString field = firstFieldMessage(response.value("data"_L1).toObject());
    if (!field.isEmpty())
        message = message.isEmpty() ? field : message + u" ("_s + field + u")"_s;
    const QString head = u"Fehler "_s + QString::number(status);
    return message.isEmpty() ? head : head + u": "_s + message;
}

} // namespace

QString errorText(const QString &failure)
{
    static const QString mark = u"ClientException: {"_s;
    const qsizetype at = failure.indexOf(mark);
    if (at < 0)
        return failure;
    const QString shown = describe(failure.mid(at));
    if (shown.isEmpty())
        return failure;
    return failure.left(at) + shown;
}

} // namespace pb
