/*
 * Turns failure texts that carry a dumped ClientException into short German lines for the screen.
 * errorText finds the dump inside a longer text, describe cuts it apart at its field marks, and
 * firstFieldMessage adds a refused field under its label. The answer's message and the field's
 * message both go through serverText, which looks them up in a fixed table. The tables are
 * constant, so calls share no changing state. A text that cannot be taken apart comes back as it
 * was.
 */
#include "core/pocketbase/error_text.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pb
{

namespace
{

// The view does not own its characters, so an entry must be built from a string literal or
// something else that lives as long as the table.
struct Translation {
    QLatin1StringView server;
    QString shown;
};

// The server's own answers and field messages that reach a screen.
const Translation kTranslations[] = {
    {"The requested resource wasn't found."_L1,
     u"Der Datensatz wurde nicht gefunden. Vielleicht wurde er inzwischen gelöscht."_s},
    {"Failed to create record."_L1, u"Der Datensatz konnte nicht angelegt werden."_s},
    {"Failed to update record."_L1, u"Der Datensatz konnte nicht gespeichert werden."_s},
    {"Failed to delete record."_L1, u"Der Datensatz konnte nicht gelöscht werden."_s},
    {"You are not allowed to perform this request."_L1, u"Dafür fehlt Ihnen die Berechtigung."_s},
    {"Something went wrong while processing your request."_L1,
     u"Der Server konnte die Anfrage nicht bearbeiten."_s},
    {"Failed to load the submitted data due to invalid formatting."_L1,
     u"Die gesendeten Daten sind ungültig."_s},
    {"Missing required value."_L1, u"Pflichtangabe fehlt."_s},
    {"Failed to find all relation records with the provided ids."_L1,
     u"Der gewählte Eintrag existiert nicht mehr."_s},
    {"cannot be blank"_L1, u"Darf nicht leer sein."_s},
    {"Value must be unique"_L1, u"Der Wert ist bereits vergeben."_s},
};

struct FieldLabel {
    QLatin1StringView key;
    QString label;
};

// The record keys a refusal can name, as the forms call them: the links the server checks and the
// sign-in's own fields. Any other key is shown as it stands.
const FieldLabel kFieldLabels[] = {
    {"client"_L1, u"Kunde"_s},
    {"construction_site"_L1, u"Baustelle"_s},
    {"current_site"_L1, u"Baustelle"_s},
    {"site"_L1, u"Baustelle"_s},
    {"assigned_container"_L1, u"Container"_s},
    {"container"_L1, u"Container"_s},
    {"equipment"_L1, u"Gerät"_s},
    {"vehicle"_L1, u"Fahrzeug"_s},
    {"truck_configuration"_L1, u"LKW-Konfiguration"_s},
    {"tour"_L1, u"Tour"_s},
    {"offer"_L1, u"Angebot"_s},
    {"parent_offer"_L1, u"Angebot"_s},
    {"linked_offers"_L1, u"Angebote"_s},
    {"material"_L1, u"Material"_s},
    {"bulk_goods_price"_L1, u"Material"_s},
    {"weighing_record"_L1, u"Wiegung"_s},
    {"user"_L1, u"Benutzer"_s},
    {"assigned_user"_L1, u"Benutzer"_s},
    {"responsible_user"_L1, u"Benutzer"_s},
    {"name"_L1, u"Name"_s},
    {"email"_L1, u"E-Mail"_s},
    {"role"_L1, u"Rolle"_s},
};

QString fieldLabel(const QString &key)
{
    for (const FieldLabel &f : kFieldLabels) {
        if (key == f.key)
            return f.label;
    }
    return key;
}

// The server names the first refused field in "data": {"name": {"code": …, "message": …}}. The
// office's own refusals give the field the words of the whole answer: those are said once.
QString firstFieldMessage(const QJsonObject &data, const QString &whole)
{
    // QJsonObject iterates in key order, so the first field is the first by name, not by its place
    // in the answer. Entries without a message are passed over.
    for (auto it = data.begin(); it != data.end(); ++it) {
        const QString message = serverText(it.value().toObject().value("message"_L1).toString().trimmed());
        if (message.isEmpty())
            continue;
        // Both texts are translated by now, so they compare alike. A match ends the search: later
        // fields are not looked at.
        return message == whole ? QString() : fieldLabel(it.key()) + u": "_s + message;
    }
    return {};
}

// Relies on the order statusCode, response, originalError in the dump; an empty result means it
// did not fit. Status 400 with "Failed to create record." and a "name" field saying "Missing
// required value." gives "Fehler 400: Der Datensatz konnte nicht angelegt werden. (Name:
// Pflichtangabe fehlt.)".
QString describe(const QString &dump)
{
    static const QString statusMark = u", statusCode: "_s;
    static const QString responseMark = u", response: "_s;
    static const QString originalMark = u", originalError: "_s;
    const qsizetype statusAt = dump.indexOf(statusMark);
    const qsizetype responseAt = dump.indexOf(responseMark, statusAt);
    // Searched from the end, so the same words inside the response do not cut its JSON short.
    const qsizetype originalAt = dump.lastIndexOf(originalMark);
    // responseAt is not negative at the last test, so that test also catches a missing
    // originalError mark.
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
    // Text that is not a JSON object yields an empty object, which leaves just "Fehler" and the
    // status.
    const QJsonObject response =
        QJsonDocument::fromJson(dump.mid(jsonFrom, originalAt - jsonFrom).toUtf8()).object();
    QString message = serverText(response.value("message"_L1).toString().trimmed());
    const QString field = firstFieldMessage(response.value("data"_L1).toObject(), message);
    if (!field.isEmpty())
        message = message.isEmpty() ? field : message + u" ("_s + field + u")"_s;
    const QString head = u"Fehler "_s + QString::number(status);
    return message.isEmpty() ? head : head + u": "_s + message;
}

} // namespace

QString serverText(const QString &message)
{
    // The whole text must match, case and final full stop included.
    for (const Translation &t : kTranslations) {
        if (message == t.server)
            return t.shown;
    }
    return message;
}

QString errorText(const QString &failure)
{
    static const QString mark = u"ClientException: {"_s;
    const qsizetype at = failure.indexOf(mark);
    if (at < 0)
        return failure;
    const QString shown = describe(failure.mid(at));
    if (shown.isEmpty())
        return failure;
    // Words before the dump stay, anything after it is dropped.
    return failure.left(at) + shown;
}

} // namespace pb
