#pragma once
// Byte strings in Qt tests: a metatype for data rows, and hex for comparisons that show every byte.

#include "ByteString.h"

#include <QByteArray>
#include <QMetaType>

Q_DECLARE_METATYPE(ByteString)

inline QByteArray show(const ByteString &s)
{
    return QByteArray(s.data(), qsizetype(s.size())).toHex(' ');
}
