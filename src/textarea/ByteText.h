#pragma once
// Bytes to Qt text and back, through CodePage: the one place where the widgets, the clipboard, screen
// readers and the language files turn the program's bytes into characters.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace ByteText {

// One character per byte: a line break is the two characters CR and LF, as the text areas count it.
QString toText(std::string_view bytes);
// Every character through the set (a few become a short sequence, those outside it "?"); a pair of
// surrogates is one character.
std::string toBytes(QStringView text);

// The platform's text, as on the clipboard: each CR LF becomes "\n", every other byte its character.
QString toPlatformText(std::string_view bytes);
// From the platform's text: LF and CR LF become CR LF, a lone CR stays, the rest goes through the set.
std::string fromPlatformText(QStringView text);

} // namespace ByteText
