#pragma once
#include "core/pocketbase/record_model.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace pb
{

// Who is signed in: the token and the users record as the server sent it.
// Every change is handed to the save step as the stored form {"token","model"}
// (an empty text after clear()) and announced by changed(), delivered after the change.
class AuthStore : public QObject
{
    Q_OBJECT
public:
    using SaveStep = std::function<void(const QString &encoded)>;

    explicit AuthStore(QObject *parent = nullptr);

    QString token() const { return m_token; }
    std::optional<RecordModel> record() const { return m_record; }
    // A JSON Web Token whose payload holds an expiry later than now.
    bool isValid() const;
    static bool isTokenValid(const QString &token);

    void save(const QString &token, const std::optional<RecordModel> &record);
    void clear();
    void setSaveStep(SaveStep step) { m_saveStep = std::move(step); }

    // The stored form of the current content.
    QString encoded() const;
    // Loads the stored form; a text that is not a JSON object leaves the store untouched.
    // Returns whether it was taken over (and saved, which runs the save step).
    bool loadEncoded(const QString &text);

Q_SIGNALS:
    void changed(const QString &token, const std::optional<pb::RecordModel> &record);

private:
    void announce();

    QString m_token;
    std::optional<RecordModel> m_record;
    SaveStep m_saveStep;
};

} // namespace pb
