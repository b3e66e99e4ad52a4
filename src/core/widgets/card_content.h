#pragma once
// CardSpec: what one card of a card list shows.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A small coloured label on a card (a role, a status), with an optional symbol before its text.
struct CardChip {
    QString text{};
    QColor background{};
    QColor foreground{};
    QString icon{}; // Material icon ligature in the foreground colour; none when empty

    bool operator==(const CardChip &) const = default;
};

// How a subtitle line is drawn: body text, small text (a time), small italic text (a note).
enum class CardLineStyle { Body, Small, SmallItalic };

// What one row of a card list shows: a round avatar with an icon on a tint, a title with small tags
// after it, subtitle lines (each may lead with tags and a symbol), a row of chips and, at the end,
// a text, a status pill or an icon.
struct CardSpec {
    QString avatarIcon{}; // Material icon ligature; no avatar when empty
    QColor avatarTint{};  // the icon's colour; the circle is the tint at low opacity
    QColor avatarFill{};  // a solid circle instead; invalid: the tint at low opacity
    QString title{};
    bool mutedTitle = false; // the title in the muted text colour (an inactive record)
    QStringList subtitles{};
    // The style of each subtitle line by its place; lines past the end are body text.
    QList<CardLineStyle> subtitleStyles{};
    QList<CardChip> chips{};
    QString trailingText{};
    QString trailingIcon{};
    QColor trailingColor{}; // invalid: the theme's muted text colour
    // What the trailing icon does when it is an action of its own (e.g. "Löschen"); empty when the
    // icon only decorates. The list view offers it to the keyboard and to screen readers.
    QString trailingAction{};
    // A thin bar under the chips showing a share from 0 to 1 (a tour's ticked-off stops); none
    // when absent. progressColor invalid: primary.
    std::optional<double> progress{};
    QColor progressColor{};
    // The card's own background (a record that needs attention); invalid: the normal card colour.
    QColor fill{};

    // Small tags right after the title ("Vermietbar", "Kunde").
    QList<CardChip> titleTags{};
    // By a subtitle line's place: a symbol before its text (empty: none) and small tags leading
    // the line, before the symbol. Lines past the end have neither.
    QStringList subtitleIcons{};
    QList<QList<CardChip>> subtitleTags{};
    // The trailing text as a status pill: on a rounded tint of trailingColor at 20 %.
    bool trailingPill = false;

    bool operator==(const CardSpec &) const = default;
};
