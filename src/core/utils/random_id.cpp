#include "core/utils/random_id.h"

#include <QRandomGenerator>

#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{

// Uniform in [0, bound): draws that would favour the low values are thrown away instead of
// being folded in by a modulo.
quint32 uniformBelow(quint32 bound)
{
    const quint64 range = quint64(std::numeric_limits<quint32>::max()) + 1;
    const quint64 usable = range - range % bound;
    for (;;) {
        const quint32 draw = QRandomGenerator::system()->generate();
        if (draw < usable)
            return draw % bound;
    }
}

} // namespace

QString randomString(int length, const QString &alphabet)
{
    if (length <= 0)
        return {};
    if (alphabet.isEmpty())
        throw std::invalid_argument("randomString: empty alphabet");
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(uniformBelow(quint32(alphabet.size()))));
    return text;
}

QString randomRecordId()
{
    return randomString(15, u"abcdefghijklmnopqrstuvwxyz0123456789"_s);
}

QString randomHex(int length)
{
    return randomString(length, u"0123456789abcdef"_s);
}
