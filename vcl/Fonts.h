#pragma once

#include <QFont>
#include <QString>

// The font a form asks for, at a height in pixels. Where the system lacks the family, a
// metric-compatible copy shipped by another package stands in (Debian's fonts-wine has one
// of Tahoma), and failing that the system's general sans-serif font.
QFont ResolveFont(const QString& family, int pixelHeight);
