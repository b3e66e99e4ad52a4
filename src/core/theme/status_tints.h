#pragma once
#include <QColor>

// Outside the Material roles: light tints behind the status chips of business documents, with the
// scheme's onSurface text on them. Blue, green, red and orange at shade 100, and a stronger green
// (shade 200) for a settled document.
namespace StatusTints
{
inline const QColor info{0xBB, 0xDE, 0xFB};
inline const QColor success{0xC8, 0xE6, 0xC9};
inline const QColor error{0xFF, 0xCD, 0xD2};
inline const QColor warning{0xFF, 0xE0, 0xB2};
inline const QColor successStrong{0xA5, 0xD6, 0xA7};
} // namespace StatusTints
