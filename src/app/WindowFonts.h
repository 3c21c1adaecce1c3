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

// The text areas' font; the output area's is bold. Consolas, Windows' fixed-pitch face, is named on Windows
// only: where it is missing, Qt 6.8 takes what the font configuration puts in its place (under a Hebrew
// locale DejaVu Sans, which has Hebrew), and that face would then draw the scripts that DejaVu Sans Mono
// lacks before the fixed-pitch faces the areas add for them.
inline QFont memoFont(bool bold)
{
    QFont f;
#ifdef Q_OS_WIN
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Consolas")});
#else
    f.setFamilies({QStringLiteral("DejaVu Sans Mono")});
#endif
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}
