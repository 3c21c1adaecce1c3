#pragma once
// The folder of the running executable (symbolic links resolved), without a final separator.

#include <QString>

namespace ProgramFolder {

QString path();
// Tests point the program at a folder of their own; an empty path restores the real one.
void setOverride(const QString &folder);

} // namespace ProgramFolder
