#pragma once
// The checks the forms share; each gives the message to show, or none when the text passes.
#include <QString>

#include <optional>

// "Pflichtfeld" for an empty text or one of blanks only.
std::optional<QString> requiredCheck(const QString &value);
// "Ungültige E-Mail-Adresse" unless the whole text, lower-cased, is one address. Blanks around
// it fail, and so does the empty text: a form with an optional e-mail skips the check for a
// blank field, one with a required e-mail runs requiredCheck first.
std::optional<QString> emailCheck(const QString &value);
