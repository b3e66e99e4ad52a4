#pragma once
// How a member of a form's values struct shows in its field and is read back from it.
#include "core/constants/enums.h"
#include "core/utils/number_format.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>

template <class M> struct FieldCodec {
    std::function<QVariant(const M &)> show;
    std::function<M(const QVariant &)> take;
};

namespace field_codec_detail
{

inline std::optional<QString> textOrNone(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};

} // namespace field_codec_detail

// By the member's type. Texts are read trimmed; an optional text, number or date is none while
// its field is empty. Numbers show unrounded and read with a comma or a point; a choice of a
// record enumeration holds the wire string. A number that reads as none is 0 for a plain member.
template <class M> FieldCodec<M> defaultCodec()
{
    using namespace field_codec_detail;
    if constexpr (std::is_same_v<M, QString>) {
        return {[](const QString &m) { return QVariant(m); },
                [](const QVariant &v) { return v.toString().trimmed(); }};
    } else if constexpr (std::is_same_v<M, std::optional<QString>>) {
        return {[](const M &m) { return QVariant(m.value_or(QString())); }, textOrNone};
    } else if constexpr (std::is_same_v<M, bool>) {
        return {[](const bool &m) { return QVariant(m); }, [](const QVariant &v) { return v.toBool(); }};
    } else if constexpr (std::is_same_v<M, int> || std::is_same_v<M, std::optional<int>>) {
        return {[](const M &m) {
                    if constexpr (IsOptional<M>::value)
                        return QVariant(m ? QString::number(*m) : QString());
                    else
                        return QVariant(QString::number(m));
                },
                [](const QVariant &v) -> M {
                    bool ok = false;
                    const int number = v.toString().trimmed().toInt(&ok, 10);
                    if constexpr (IsOptional<M>::value)
                        return ok ? M(number) : std::nullopt;
                    else
                        return ok ? number : 0;
                }};
    } else if constexpr (std::is_same_v<M, double> || std::is_same_v<M, std::optional<double>>) {
        return {[](const M &m) {
                    if constexpr (IsOptional<M>::value)
                        return QVariant(m ? formatShortest(*m) : QString());
                    else
                        return QVariant(formatShortest(m));
                },
                [](const QVariant &v) -> M {
                    const std::optional<double> number = parseDecimal(v.toString().trimmed());
                    if constexpr (IsOptional<M>::value)
                        return number;
                    else
                        return number.value_or(0.0);
                }};
    } else if constexpr (std::is_same_v<M, QDate> || std::is_same_v<M, QTime>) {
        return {[](const M &m) { return m.isValid() ? QVariant(m) : QVariant(); },
                [](const QVariant &v) { return v.value<M>(); }};
    } else if constexpr (std::is_same_v<M, std::optional<QDate>> || std::is_same_v<M, std::optional<QTime>>) {
        using T = typename M::value_type;
        return {[](const M &m) { return m && m->isValid() ? QVariant(*m) : QVariant(); },
                [](const QVariant &v) -> M {
                    const T value = v.value<T>();
                    return value.isValid() ? M(value) : std::nullopt;
                }};
    } else if constexpr (std::is_same_v<M, QVariant>) {
        return {[](const QVariant &m) { return m; }, [](const QVariant &v) { return v; }};
    } else if constexpr (ReadableRecordEnum<M>) {
        return {[](const M &m) { return QVariant(wireString(m)); },
                [](const QVariant &v) { return fromString<M>(v.toString()); }};
    } else if constexpr (IsOptional<M>::value) {
        using E = typename M::value_type;
        static_assert(ReadableRecordEnum<E>, "no codec for this member type: hand one to the field");
        return {[](const M &m) { return m ? QVariant(wireString(*m)) : QVariant(); },
                [](const QVariant &v) -> M {
                    const QString wire = v.toString();
                    return wire.isEmpty() ? std::nullopt : M(fromString<E>(wire));
                }};
    } else {
        static_assert(sizeof(M) == 0, "no codec for this member type: hand one to the field");
    }
}

// The member as the field's value itself (a choice among numbers).
template <class M> FieldCodec<M> plainCodec()
{
    return {[](const M &m) { return QVariant::fromValue(m); },
            [](const QVariant &v) { return v.value<M>(); }};
}

// A choice by id or wire string: an empty one shows as no choice at all (the field's hint) and no
// choice reads as empty, or as none for an optional member.
template <class M> FieldCodec<M> choiceCodec()
{
    static_assert(std::is_same_v<M, QString> || std::is_same_v<M, std::optional<QString>>);
    return {[](const M &m) {
                if constexpr (std::is_same_v<M, QString>)
                    return m.isEmpty() ? QVariant() : QVariant(m);
                else
                    return m && !m->isEmpty() ? QVariant(*m) : QVariant();
            },
            defaultCodec<M>().take};
}
