/*
 * Doubles each "&", so "A & B" becomes "A && B".
 */
#include "core/widgets/literal_text.h"

QString withoutMnemonic(const QString &text)
{
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}
