#pragma once
// The fonts the window is designed with. The start-up benchmark's plain Qt window uses them too, so that it
// loads the same faces.

#include <QFont>
#include <QStringList>

// A sans font close to the metrics the layout was drawn for, slightly narrowed so that every built-in and
// delivered caption fits its control (the tests measure this). Windows has Arial, whose metrics Liberation
// Sans copies.
inline QFont uiFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    f.setStretch(96);
    return f;
}

// The text areas' font; the output area's is bold.
inline QFont memoFont(bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Consolas")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}
