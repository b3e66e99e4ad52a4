#pragma once
// The title over a section of a page or a form.
#include <QString>

class QLabel;

enum class HeadingWeight { Plain, Bold };

// A heading in the style sheet's title type ("titleMedium", "titleSmall", ...); detail pages use
// bold ones. Findable by the object name "sectionHeading".
QLabel *heading(const QString &text, HeadingWeight weight = HeadingWeight::Plain,
                const QString &textStyle = QStringLiteral("titleMedium"));
