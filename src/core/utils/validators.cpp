#include "core/utils/validators.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace
{

// The address grammar, built from its pieces. "Wide" are the characters U+00A0 to U+D7FF,
// U+F900 to U+FDCF and U+FDF0 to U+FFEF, allowed wherever a letter is.
QString emailPattern()
{
    const QString wide = uR"(\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF})"_s;
    const QString atom = u"[a-z0-9!#$%&'*+\\-/=?^_`{|}~"_s + wide + u"]+"_s;
    const QString dotAtom = atom + u"(?:\\."_s + atom + u")*"_s;

    // A quoted local part with folding white space between its characters.
    const QString fws = uR"((?:(?:[\x20\x09]*\x0D\x0A)?[\x20\x09]+))"_s;
    const QString qtext = uR"([\x01-\x08\x0B\x0C\x0E-\x1F\x7F\x21\x23-\x5B\x5D-\x7E)"_s + wide + u"]"_s;
    const QString quotedPair = uR"(\\[\x01-\x09\x0B\x0C\x0D-\x7F)"_s + wide + u"]"_s;
    const QString quoted =
        u"\"(?:"_s + fws + u"?(?:"_s + qtext + u"|"_s + quotedPair + u"))*"_s + fws + u"?\""_s;

    // Labels may hold dots themselves, so "one or more labels, each followed by a dot" is the
    // same language as one such label and a dot; written that way it cannot backtrack
    // exponentially on a long domain that fails.
    const QString labelEnd = u"[a-z0-9"_s + wide + u"]"_s;
    const QString lastLabelEnd = u"[a-z"_s + wide + u"]"_s;
    const QString labelInner = u"[a-z0-9\\-._~"_s + wide + u"]*"_s;
    const QString label = labelEnd + u"(?:"_s + labelInner + labelEnd + u")?"_s;
    const QString lastLabel = lastLabelEnd + u"(?:"_s + labelInner + lastLabelEnd + u")?"_s;

    return u"(?:"_s + dotAtom + u"|"_s + quoted + u")@"_s + label + u"\\."_s + lastLabel;
}

} // namespace

std::optional<QString> requiredCheck(const QString &value)
{
    if (value.trimmed().isEmpty())
        return u"Pflichtfeld"_s;
    return std::nullopt;
}

std::optional<QString> emailCheck(const QString &value)
{
    // Anchored to the whole text: a plain "$" would also let a trailing line break through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(emailPattern()));
    if (pattern.match(value.toLower()).hasMatch())
        return std::nullopt;
    return u"Ungültige E-Mail-Adresse"_s;
}
