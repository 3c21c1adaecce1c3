#pragma once
// A paste from another program that comes in the background, whatever the platform: the area stays usable
// while it comes; after half a second the wait shows (BusyWait: a busy pointer, and a note of how much came
// so far), Escape anywhere in the program ends it, and an owner that stops answering ends it with a message.
// What comes after the wait ended is dropped.

#include "BackgroundRead.h"
#include "BusyWait.h"
#include "ByteString.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

class PasteWait
{
public:
    // The bytes that came, and where they go (-1: at the caret when they come).
    using Arrived = std::function<void(ByteString &&bytes, std::optional<std::size_t> at)>;

    // `area` is repainted while the note shows, and is the parent of the message.
    PasteWait(QWidget *area, Arrived arrived);
    ~PasteWait();

    // Waits for `read`, replacing a paste still waiting.
    void start(std::unique_ptr<BackgroundRead> read, std::optional<std::size_t> at);
    // Ends the wait; nothing is pasted.
    void stop();
    bool isWaiting() const { return m_read != nullptr; }
    // The note to show over the area, or empty while none shows.
    QString note() const;

    // The message shown when the clipboard's owner gives no answer.
    static QString ownerSilentMessage() { return QStringLiteral("The clipboard owner does not answer."); }
    // The message shown when the owner went away before it sent everything.
    static QString ownerGoneMessage()
    {
        return QStringLiteral("The program that held the clipboard went away before it sent everything. "
                              "Nothing was pasted.");
    }
    // The message shown when the clipboard's text would not fit in memory.
    static QString tooLargeMessage(std::size_t received)
    {
        return QStringLiteral("The clipboard kept sending more text than memory has room for (%1 MB came). "
                              "Nothing was pasted; the text area keeps what it had.")
            .arg(double(received) / 1e6, 0, 'f', 0);
    }

private:
    void check();

    QWidget *m_area;
    Arrived m_arrived;
    std::unique_ptr<BackgroundRead> m_read;
    std::optional<std::size_t> m_at;
    BusyWait m_wait{[this] { check(); }, [this] { stop(); }};
};
