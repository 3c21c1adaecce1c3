// Where the program is built without X11 (Windows): there is never an X server, so the text areas use their
// toolkit's clipboard.
#include "X11Selection.h"

namespace X11Selection {

bool available()
{
    return false;
}

bool own(Which, std::shared_ptr<const ByteSource>, std::size_t, std::size_t)
{
    return false;
}

bool owns(Which)
{
    return false;
}

bool hasOwner(Which)
{
    return false;
}

std::unique_ptr<ClipboardRoute> route()
{
    return nullptr;
}

std::optional<std::string> read(Which)
{
    return std::nullopt;
}

std::unique_ptr<BackgroundRead> startReading(Which)
{
    return nullptr;
}

void setChunkSize(std::size_t) {}

} // namespace X11Selection
