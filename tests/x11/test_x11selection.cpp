// The X11 selections as another program meets them: a bare xcb client asks for the data, in one piece or
// in many, alone or beside another reader, while the bytes behind it change.
#include "CaseName.h"
#include "CodePage.h"
#include "Spawned.h"
#include "UnstoredBytes.h"
#include "X11Selection.h"
#include "XcbClient.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

namespace {

using X11Selection::Which;

// Another program reading the clipboard, one step at a time.
class OtherProgram
{
public:
    OtherProgram() : c(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        property = intern(c, "OTHER_PROGRAM");
        incr = intern(c, "INCR");
    }
    ~OtherProgram() { xcb_disconnect(c); }

    // Asks for `target`; true when the owner answered with data (then `type` and, for pieces, `incrSize`).
    bool ask(const char *target)
    {
        xcb_convert_selection(c, window, intern(c, "CLIPBOARD"), intern(c, target), property,
                              XCB_CURRENT_TIME);
        xcb_generic_event_t *e = waitFor(XCB_SELECTION_NOTIFY);
        if (!e)
            return false;
        const bool answered = reinterpret_cast<xcb_selection_notify_event_t *>(e)->property != XCB_ATOM_NONE;
        std::free(e);
        if (!answered)
            return false;
        first = get(0, UINT32_MAX / 4, false);
        pieces = type == incr;
        if (pieces)
            std::memcpy(&incrSize, first.data(), 4);
        return true;
    }
    // Deletes the property (asking for the next piece) and reads the piece that comes, in `parts` requests
    // for part of it; false when no piece came or it was the empty one that ends the data.
    bool nextPiece(int parts = 1)
    {
        xcb_delete_property(c, window, property);
        xcb_generic_event_t *e = nullptr;
        while ((e = waitFor(XCB_PROPERTY_NOTIFY))) {
            const bool fresh =
                reinterpret_cast<xcb_property_notify_event_t *>(e)->state == XCB_PROPERTY_NEW_VALUE;
            std::free(e);
            if (fresh)
                break;
        }
        if (!e)
            return false;
        std::string piece;
        std::uint32_t offset = 0; // in 4-byte units
        for (int part = 0; part < parts; ++part) {
            const std::string got = get(offset, part + 1 < parts ? 64 : UINT32_MAX / 4, false);
            piece += got;
            offset += std::uint32_t(got.size() / 4);
        }
        data += piece;
        ++pieceCount;
        return !piece.empty();
    }
    std::string readAll(int parts = 1)
    {
        if (!pieces)
            return first;
        while (nextPiece(parts)) {
        }
        xcb_delete_property(c, window, property);
        xcb_flush(c);
        return data;
    }

    xcb_connection_t *c;
    xcb_window_t window;
    xcb_atom_t property, incr, type = XCB_ATOM_NONE;
    std::string first, data;
    bool pieces = false;
    std::uint32_t incrSize = 0;
    int pieceCount = 0;

private:
    std::string get(std::uint32_t offset, std::uint32_t length, bool remove)
    {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, length),
            nullptr);
        if (!r)
            return {};
        type = r->type;
        std::string value(static_cast<const char *>(xcb_get_property_value(r)),
                          std::size_t(xcb_get_property_value_length(r)));
        std::free(r);
        return value;
    }
    xcb_generic_event_t *waitFor(int type_)
    {
        xcb_flush(c);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7F) == type_)
                    return e;
                std::free(e);
            }
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 100);
        }
        return nullptr;
    }
};

std::shared_ptr<const ByteSource> shared(std::string bytes)
{
    return std::make_shared<StoredBytes>(std::make_shared<const std::string>(std::move(bytes)));
}

std::string digits(std::size_t n)
{
    std::string s(n, '0');
    for (std::size_t k = 0; k < n; k += 7)
        s[k] = '1';
    return s;
}

class X11SelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(X11Selection::available()) << "no X server at DISPLAY";
        CodePage::select(CodePage::Set::Windows1252);
        X11Selection::setChunkSize(1000);
    }
};

struct ServeCase
{
    const char *name;
    std::string bytes;
    std::size_t from, to;
    const char *target;
    int parts; // requests per piece
    std::string expected;
    int pieces; // pieces the data came in, with the empty last one; 0 for one property
};

void PrintTo(const ServeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Serving : public X11SelectionTest, public testing::WithParamInterface<ServeCase>
{
};

TEST_P(Serving, GivesTheOtherProgramExactlyTheText)
{
    const ServeCase &c = GetParam();
    EXPECT_TRUE(X11Selection::own(Which::Clipboard, shared(c.bytes), c.from, c.to));
    EXPECT_TRUE(X11Selection::owns(Which::Clipboard));
    OtherProgram other;
    ASSERT_TRUE(other.ask(c.target));
    if (c.pieces > 0) {
        ASSERT_TRUE(other.pieces);
        EXPECT_EQ(other.incrSize, c.expected.size());
    }
    const std::string got = other.readAll(c.parts);
    EXPECT_EQ(got.size(), c.expected.size());
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(other.pieceCount, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Serving,
    testing::Values(
        ServeCase{"short text in one property", "hello", 0, 5, "UTF8_STRING", 1, "hello", 0},
        ServeCase{"only the selected part", "0123456789", 2, 7, "UTF8_STRING", 1, "23456", 0},
        ServeCase{"exactly one piece's worth", digits(1000), 0, 1000, "UTF8_STRING", 1, digits(1000), 0},
        ServeCase{"one byte more goes in pieces", digits(1001), 0, 1001, "UTF8_STRING", 1, digits(1001),
                  2 + 1},
        ServeCase{"many pieces", digits(10500), 0, 10500, "UTF8_STRING", 1, digits(10500), 11 + 1},
        ServeCase{"each piece read in parts", digits(10500), 0, 10500, "UTF8_STRING", 3, digits(10500),
                  11 + 1},
        ServeCase{"characters of the code page become UTF-8", "caf\xE9\r\nx\x80", 0, 8, "UTF8_STRING", 1,
                  "caf\xC3\xA9\nx\xE2\x82\xAC", 0},
        ServeCase{"the mime name of UTF-8 text", "ab", 0, 2, "text/plain;charset=utf-8", 1, "ab", 0},
        ServeCase{"our own bytes as they are", "a\r\n\xE9", 0, 4, "application/x-zerone-bytes", 1,
                  "a\r\n\xE9", 0}),
    CaseName());

// Digits never stored go out made piece by piece, the selected part of them exactly.
TEST_F(X11SelectionTest, BytesNotStoredAreMadeAsThePiecesGo)
{
    const std::string stored = digits(10500);
    X11Selection::own(Which::Clipboard, std::make_shared<MadeDigits>(10500, 7), 3, 10003);
    for (const int parts : {1, 3}) {
        OtherProgram other;
        ASSERT_TRUE(other.ask("UTF8_STRING"));
        ASSERT_TRUE(other.pieces);
        EXPECT_EQ(other.readAll(parts), stored.substr(3, 10000));
        EXPECT_EQ(other.pieceCount, 10 + 1);
    }
    const std::optional<std::string> bytes = X11Selection::read(Which::Clipboard);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, stored.substr(3, 10000));
}

std::vector<std::string> atomNames(xcb_connection_t *c, const std::string &list)
{
    std::vector<std::string> names;
    for (std::size_t k = 0; k + 4 <= list.size(); k += 4) {
        xcb_atom_t atom;
        std::memcpy(&atom, list.data() + k, 4);
        if (atom == XCB_ATOM_NONE) {
            names.emplace_back("None");
            continue;
        }
        xcb_get_atom_name_reply_t *r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
        names.emplace_back(
            r ? std::string(xcb_get_atom_name_name(r), std::size_t(xcb_get_atom_name_name_length(r)))
              : std::string("?"));
        std::free(r);
    }
    return names;
}

// The targets in the order Qt's and GTK's owners list them: a clipboard manager that keeps every target but
// the first still keeps the text.
TEST_F(X11SelectionTest, TargetsComeInTheOrderOtherOwnersUse)
{
    X11Selection::own(Which::Clipboard, shared("x"), 0, 1);
    OtherProgram other;
    ASSERT_TRUE(other.ask("TARGETS"));
    EXPECT_EQ(atomNames(other.c, other.first),
              (std::vector<std::string>{"TIMESTAMP", "TARGETS", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING",
                                        "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain",
                                        "application/x-zerone-bytes"}));
    EXPECT_FALSE(other.ask("image/png"));
}

struct TargetCase
{
    const char *name;
    std::string bytes;
    const char *target;
    const char *type; // of the answer; null when the target is refused
    std::string expected;
};

void PrintTo(const TargetCase &c, std::ostream *os)
{
    *os << c.name;
}

class Targets : public X11SelectionTest, public testing::WithParamInterface<TargetCase>
{
};

TEST_P(Targets, AnswerAsEveryOwnerDoes)
{
    const TargetCase &c = GetParam();
    X11Selection::own(Which::Clipboard, shared(c.bytes), 0, c.bytes.size());
    OtherProgram other;
    ASSERT_EQ(other.ask(c.target), c.type != nullptr);
    if (!c.type)
        return;
    EXPECT_EQ(other.type, intern(other.c, c.type));
    EXPECT_EQ(other.first, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Targets,
    testing::Values(TargetCase{"Latin-1 text as STRING", "caf\xE9\r\nx", "STRING", "STRING", "caf\xE9\nx"},
                    TargetCase{"digits as STRING", "0100", "STRING", "STRING", "0100"},
                    TargetCase{"text beyond Latin-1 is no STRING", "5 \x80", "STRING", nullptr, ""},
                    TargetCase{"TEXT as UTF-8", "\xE9", "TEXT", "UTF8_STRING", "\xC3\xA9"},
                    TargetCase{"SAVE_TARGETS is answered with nothing", "x", "SAVE_TARGETS", "NULL", ""},
                    TargetCase{"an unknown target is refused", "x", "image/png", nullptr, ""}),
    CaseName());

// TIMESTAMP is the server time we took the clipboard at: later for a later copy, the same when asked again.
TEST_F(X11SelectionTest, TimestampIsWhenWeTookTheClipboard)
{
    const auto timestamp = [] {
        OtherProgram other;
        EXPECT_TRUE(other.ask("TIMESTAMP"));
        EXPECT_EQ(other.type, xcb_atom_t(XCB_ATOM_INTEGER));
        std::uint32_t time = 0;
        if (other.first.size() == 4)
            std::memcpy(&time, other.first.data(), 4);
        return time;
    };
    X11Selection::own(Which::Clipboard, shared("a"), 0, 1);
    const std::uint32_t first = timestamp();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(timestamp(), first);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    X11Selection::own(Which::Clipboard, shared("b"), 0, 1);
    EXPECT_GT(timestamp(), first);
}

// MULTIPLE, as the MATE and GNOME clipboard managers fetch everything: each pair converted in turn, a refused
// one marked None.
TEST_F(X11SelectionTest, MultipleConvertsEachPairAndMarksRefusals)
{
    X11Selection::own(Which::Clipboard, shared("caf\xE9"), 0, 4);
    OtherProgram other;
    xcb_connection_t *c = other.c;
    const xcb_atom_t text = intern(c, "TEXT_HERE"), image = intern(c, "IMAGE_HERE"),
                     latin = intern(c, "LATIN_HERE");
    const xcb_atom_t pairs[] = {intern(c, "UTF8_STRING"), text, intern(c, "image/png"), image,
                                intern(c, "STRING"),      latin};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, other.window, other.property, intern(c, "ATOM_PAIR"), 32, 6,
                        pairs);
    ASSERT_TRUE(other.ask("MULTIPLE"));
    EXPECT_EQ(atomNames(c, other.first), (std::vector<std::string>{"UTF8_STRING", "TEXT_HERE", "image/png",
                                                                   "None", "STRING", "LATIN_HERE"}));
    const auto value = [&](xcb_atom_t property) {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 1, other.window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::string v = r ? std::string(static_cast<const char *>(xcb_get_property_value(r)),
                                        std::size_t(xcb_get_property_value_length(r)))
                          : std::string();
        std::free(r);
        return v;
    };
    EXPECT_EQ(value(text), "caf\xC3\xA9");
    EXPECT_EQ(value(latin), "caf\xE9");
    EXPECT_EQ(value(image), "");
}

// What an owner answers for a target: refused, or the type and (but for TIMESTAMP) the value; for MULTIPLE
// the pairs as they came back and the value of the first.
std::string answerOf(const char *target)
{
    OtherProgram other;
    xcb_connection_t *c = other.c;
    const xcb_atom_t first = intern(c, "FIRST_HERE"), second = intern(c, "SECOND_HERE");
    if (std::strcmp(target, "MULTIPLE") == 0) {
        const xcb_atom_t pairs[] = {intern(c, "UTF8_STRING"), first, intern(c, "image/png"), second};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, other.window, other.property, intern(c, "ATOM_PAIR"),
                            32, 4, pairs);
    }
    if (!other.ask(target))
        return "refused";
    const std::vector<std::string> type =
        atomNames(c, std::string(reinterpret_cast<const char *>(&other.type), 4));
    std::string answer = type.at(0);
    if (std::strcmp(target, "TIMESTAMP") == 0)
        answer += other.first.size() == 4 ? " of 4 bytes" : " of another size";
    else if (std::strcmp(target, "MULTIPLE") == 0)
        for (const std::string &name : atomNames(c, other.first))
            answer += " " + name;
    else
        answer += " '" + other.first + "'";
    return answer;
}

// Every target a clipboard manager or an old program asks for is answered as a GTK 3 program answers it, for
// the same text.
TEST_F(X11SelectionTest, AnswersAsAGtkProgramDoes)
{
    const struct
    {
        std::string bytes, utf8;
    } texts[] = {{"caf\xE9", "caf\xC3\xA9"}, {"5 \x80", "5 \xE2\x82\xAC"}};
    const char *targets[] = {"TIMESTAMP",    "MULTIPLE",    "STRING",
                             "SAVE_TARGETS", "UTF8_STRING", "text/plain;charset=utf-8",
                             "image/png"};
    for (const auto &text : texts) {
        Spawned gtk({"/usr/bin/python3", GTK_OWNER, text.utf8}, {}, true);
        ASSERT_EQ(gtk.line(), "ready\n") << "the GTK program did not start";
        std::vector<std::string> gtkAnswers;
        for (const char *target : targets)
            gtkAnswers.push_back(answerOf(target));
        gtk.stop();

        X11Selection::own(Which::Clipboard, shared(text.bytes), 0, text.bytes.size());
        for (std::size_t k = 0; k < std::size(targets); ++k) {
            // One difference on purpose: for text beyond Latin-1, GTK writes "\u20ac" in place of the
            // character; we refuse, and the reader asks for UTF-8.
            const bool beyondLatin1 =
                std::strcmp(targets[k], "STRING") == 0 && text.bytes.find('\x80') != std::string::npos;
            EXPECT_EQ(answerOf(targets[k]), beyondLatin1 ? "refused" : gtkAnswers[k])
                << targets[k] << " for " << text.utf8 << "; GTK: " << gtkAnswers[k];
        }
    }
}

// What a program from Debian's packages reads from the clipboard, through a file.
std::string readBy(const std::string &command)
{
    const std::string file = testing::TempDir() + "x11selection-reader.out";
    std::remove(file.c_str());
    if (std::system((command + " > '" + file + "' 2> /dev/null").c_str()) != 0)
        return "(the reader failed)";
    FILE *in = std::fopen(file.c_str(), "rb");
    if (!in)
        return "(no output)";
    std::string got;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        got.append(buffer, n);
    std::fclose(in);
    return got;
}

// Readers nobody here wrote take what we serve, small or large: Tk refuses a property over 400,000 bytes,
// so the pieces stay under it; xsel and xclip read INCR as any other.
TEST_F(X11SelectionTest, ProgramsOfEveryToolkitReadTheDigits)
{
    X11Selection::setChunkSize(std::size_t(-1)); // the program's own piece size
    const std::string tk = "/usr/bin/python3 -c 'import sys, tkinter; t = tkinter.Tk(); t.withdraw(); "
                           "sys.stdout.write(t.clipboard_get())'";
    for (const std::size_t size : {std::size_t(500'000), std::size_t(20) << 20}) {
        X11Selection::own(Which::Clipboard, std::make_shared<MadeDigits>(size, 7), 0, size);
        const std::string expected = digits(size);
        for (const std::string &reader :
             {tk, std::string("xsel --clipboard --output"), std::string("xclip -selection clipboard -o")}) {
            const std::string got = readBy(reader);
            EXPECT_EQ(got.size(), expected.size()) << reader;
            EXPECT_EQ(got, expected) << reader << " read " << got.substr(0, 60);
        }
    }
}

// A clear from the server is dated by the new owner's time: one older than our own taking of the clipboard
// belongs to an ownership before it, and leaves what we serve alone; one dated the very moment we took it
// ends ours.
TEST_F(X11SelectionTest, AnOlderClearLeavesTheCopyAlone)
{
    X11Selection::own(Which::Clipboard, shared("fresh"), 0, 5);
    OtherProgram other;
    ASSERT_TRUE(other.ask("TIMESTAMP"));
    std::uint32_t since = 0;
    std::memcpy(&since, other.first.data(), 4);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        other.c, xcb_get_selection_owner(other.c, intern(other.c, "CLIPBOARD")), nullptr);
    ASSERT_NE(owner, nullptr);
    const auto clear = [&](std::uint32_t time) {
        xcb_selection_clear_event_t e{};
        e.response_type = XCB_SELECTION_CLEAR;
        e.time = time;
        e.owner = owner->owner;
        e.selection = intern(other.c, "CLIPBOARD");
        xcb_send_event(other.c, 0, owner->owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
        xcb_flush(other.c);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    clear(since - 1);
    ASSERT_TRUE(other.ask("UTF8_STRING"));
    EXPECT_EQ(other.first, "fresh");
    clear(since);
    EXPECT_FALSE(other.ask("UTF8_STRING"));
    std::free(owner);
}

TEST_F(X11SelectionTest, TwoReadersAtOnceEachGetTheWhole)
{
    const std::string bytes = digits(5500);
    X11Selection::own(Which::Clipboard, shared(bytes), 0, bytes.size());
    OtherProgram a, b;
    ASSERT_TRUE(a.ask("UTF8_STRING"));
    ASSERT_TRUE(a.nextPiece());
    ASSERT_TRUE(b.ask("UTF8_STRING")); // while the first is half way
    bool moreA = true, moreB = true;
    while (moreA || moreB) { // in turns
        if (moreB)
            moreB = b.nextPiece();
        if (moreA)
            moreA = a.nextPiece();
    }
    EXPECT_EQ(a.data, bytes);
    EXPECT_EQ(b.data, bytes);
}

TEST_F(X11SelectionTest, ACopyWhileAnotherProgramReadsLeavesItsReadingAsItWas)
{
    auto text = std::make_shared<std::string>(digits(4500));
    const std::string before = *text;
    X11Selection::own(Which::Clipboard, std::make_shared<StoredBytes>(text), 0, text->size());
    OtherProgram reading;
    ASSERT_TRUE(reading.ask("UTF8_STRING"));
    ASSERT_TRUE(reading.nextPiece());

    X11Selection::own(Which::Clipboard, shared("new"), 0, 3); // a new copy
    text.reset();                                             // and the area moved on
    OtherProgram later;
    ASSERT_TRUE(later.ask("UTF8_STRING"));
    EXPECT_EQ(later.readAll(), "new");
    EXPECT_EQ(reading.readAll(), before);
}

TEST_F(X11SelectionTest, ReadingOurOwnGivesTheBytesAndAnotherOwnerItsTextAsBytes)
{
    X11Selection::own(Which::Primary, shared("\xE9\r\nz"), 0, 4);
    EXPECT_EQ(X11Selection::read(Which::Primary), "\xE9\r\nz");

    // xclip as the other owner: its line feeds become CR LF, its UTF-8 the code page's bytes, in pieces
    // when large.
    for (const std::string &text : {std::string("caf\xC3\xA9\nline"), digits(3'000'000) + "\n"}) {
        const std::string file = testing::TempDir() + "x11selection.txt";
        FILE *out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        // xclip in the foreground, serving until it is ended.
        Spawned xclip({"xclip", "-quiet", "-selection", "clipboard", "-i", file});
        std::string expected = text;
        if (text.size() < 100)
            expected = "caf\xE9\r\nline";
        else
            expected.insert(expected.size() - 1, "\r");
        // xclip may take a moment to own the clipboard, and the one before it to go.
        std::string bytes;
        for (int k = 0; k < 100; ++k) {
            if (!X11Selection::owns(Which::Clipboard))
                bytes = X11Selection::read(Which::Clipboard).value_or("");
            if (bytes == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(bytes, expected) << bytes.size();
    }
}

// Another owner's answer is read by its type: STRING is Latin-1, the UTF-8 names are UTF-8; the owner is
// asked for the best text it lists, once.
struct ReadCase
{
    const char *name;
    const char *target; // the one target xclip offers
    std::string offered;
    std::string expected; // Windows-1252 bytes
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class Reading : public X11SelectionTest, public testing::WithParamInterface<ReadCase>
{
};

TEST_P(Reading, TakesTheTextInTheTypeItCameIn)
{
    const ReadCase &c = GetParam();
    const std::string file = testing::TempDir() + "x11selection-read.txt";
    FILE *out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(c.offered.data(), 1, c.offered.size(), out);
    std::fclose(out);
    Spawned xclip({"xclip", "-quiet", "-selection", "clipboard", "-t", c.target, "-i", file});
    std::string bytes;
    for (int k = 0; k < 100; ++k) {
        if (!X11Selection::owns(Which::Clipboard))
            bytes = X11Selection::read(Which::Clipboard).value_or("");
        if (bytes == c.expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(bytes, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Reading,
    testing::Values(ReadCase{"STRING is Latin-1", "STRING",
                             "Gr\xFC\xDF"
                             "e\n",
                             "Gr\xFC\xDF"
                             "e\r\n"},
                    ReadCase{"UTF8_STRING is UTF-8", "UTF8_STRING",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e",
                             "Gr\xFC\xDF"
                             "e"},
                    ReadCase{"the mime name of UTF-8", "text/plain;charset=utf-8", "\xE2\x82\xAC", "\x80"},
                    ReadCase{"STRING in pieces is Latin-1 too", "STRING", std::string(3'000'000, '\xE9'),
                             std::string(3'000'000, '\xE9')},
                    ReadCase{"our own bytes from another Zerone", "application/x-zerone-bytes", "a\r\n\x80\n",
                             "a\r\n\x80\n"}),
    CaseName());

// A clipboard manager, as the test sees it: owns CLIPBOARD_MANAGER and fetches the clipboard when asked.
class StandInManager
{
public:
    StandInManager() : c(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, window, intern(c, "CLIPBOARD_MANAGER"), XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    ~StandInManager() { xcb_disconnect(c); }

    // The next event of `type`, waiting until `deadline`; null when none came.
    xcb_generic_event_t *next(int type, std::chrono::steady_clock::time_point deadline)
    {
        xcb_flush(c);
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7F) == type)
                    return e;
                std::free(e);
            }
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 20);
        }
        return nullptr;
    }
    // The value of `property` on `of` (by default our own window), deleted once read.
    std::string take(xcb_atom_t property, xcb_window_t of = XCB_WINDOW_NONE)
    {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c,
            xcb_get_property(c, of == XCB_WINDOW_NONE, of == XCB_WINDOW_NONE ? window : of, property,
                             XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr);
        std::string value = r ? std::string(static_cast<const char *>(xcb_get_property_value(r)),
                                            std::size_t(xcb_get_property_value_length(r)))
                              : std::string();
        std::free(r);
        return value;
    }
    // Asks the clipboard's owner for `target` into `property`; the value, or "refused".
    std::string fetch(xcb_atom_t target, xcb_atom_t property)
    {
        xcb_convert_selection(c, window, intern(c, "CLIPBOARD"), target, property, XCB_CURRENT_TIME);
        xcb_generic_event_t *e =
            next(XCB_SELECTION_NOTIFY, std::chrono::steady_clock::now() + std::chrono::seconds(5));
        const bool answered =
            e && reinterpret_cast<xcb_selection_notify_event_t *>(e)->property != XCB_ATOM_NONE;
        std::free(e);
        return answered ? take(property) : "refused";
    }
    void tellDone(const xcb_selection_request_event_t &request)
    {
        answerRequest(c, request, request.property);
    }

    xcb_connection_t *c;
    xcb_window_t window;
};

// How the desktops' managers fetch the text from a program that hands it over at its end.
enum class Manner {
    OneTarget,   // one UTF-8 request, then "done"
    OneMultiple, // MATE's and GNOME's: every target the program names, in one MULTIPLE, then "done"
    EachTarget,  // Xfce's: TARGETS, then each target in turn, and never a word back
};

struct HandOverCase
{
    const char *name;
    Manner manner;
};

void PrintTo(const HandOverCase &c, std::ostream *os)
{
    *os << c.name;
}

class HandOver : public X11SelectionTest, public testing::WithParamInterface<HandOverCase>
{
};

// When the program ends while it owns the clipboard, a clipboard manager (if the desktop has one) gets the
// chance to keep the text, as with every toolkit's programs, whichever way it asks; one that never says it is
// done keeps the program only a short while after its last request.
TEST_P(HandOver, AClipboardManagerKeepsTheTextWhenTheProgramEnds)
{
    using Clock = std::chrono::steady_clock;
    StandInManager manager;
    xcb_connection_t *c = manager.c;
    const std::string text = "kept after the end";
    FILE *child = popen(X11SELECTION_CHILD " 'kept after the end' > /dev/null", "w");
    ASSERT_NE(child, nullptr);
    for (int k = 0; k < 100 && X11Selection::owns(Which::Clipboard); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::fputs("end\n", child); // the child ends now
    std::fflush(child);

    xcb_generic_event_t *e = manager.next(XCB_SELECTION_REQUEST, Clock::now() + std::chrono::seconds(5));
    ASSERT_NE(e, nullptr) << "the program did not hand the clipboard over";
    const auto request = *reinterpret_cast<xcb_selection_request_event_t *>(e);
    std::free(e);
    EXPECT_EQ(request.target, intern(c, "SAVE_TARGETS"));
    // What the program asks to keep: its text targets, our own bytes among them.
    const std::vector<std::string> named = atomNames(c, manager.take(request.property, request.requestor));
    const std::vector<std::string> textTargets{"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT",
                                               "text/plain"};
    for (const std::string &target : textTargets)
        EXPECT_NE(std::find(named.begin(), named.end(), target), named.end()) << target;

    std::map<std::string, std::string> kept;
    switch (GetParam().manner) {
    case Manner::OneTarget:
        kept["UTF8_STRING"] = manager.fetch(intern(c, "UTF8_STRING"), intern(c, "SAVED"));
        manager.tellDone(request);
        break;
    case Manner::OneMultiple: {
        std::vector<xcb_atom_t> pairs;
        for (std::size_t k = 0; k < named.size(); ++k) {
            pairs.push_back(intern(c, named[k].c_str()));
            pairs.push_back(intern(c, ("SAVED_" + std::to_string(k)).c_str()));
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, manager.window, intern(c, "SAVED_PAIRS"),
                            intern(c, "ATOM_PAIR"), 32, std::uint32_t(pairs.size()), pairs.data());
        EXPECT_NE(manager.fetch(intern(c, "MULTIPLE"), intern(c, "SAVED_PAIRS")), "refused");
        for (std::size_t k = 0; k < named.size(); ++k)
            kept[named[k]] = manager.take(pairs[2 * k + 1]);
        manager.tellDone(request);
        break;
    }
    case Manner::EachTarget:
        for (const std::string &target :
             atomNames(c, manager.fetch(intern(c, "TARGETS"), intern(c, "SAVED"))))
            if (target != "TARGETS" && target != "MULTIPLE")
                kept[target] = manager.fetch(intern(c, target.c_str()), intern(c, "SAVED"));
        break;
    }
    const auto lastAsked = Clock::now();
    const int status = pclose(child);
    const auto waited = Clock::now() - lastAsked;
    EXPECT_EQ(status, 0);
    EXPECT_LT(waited, std::chrono::seconds(4)) << "the program waited for a manager that had finished";
    EXPECT_EQ(kept["UTF8_STRING"], text);
    if (GetParam().manner != Manner::OneTarget) {
        for (const std::string &target : textTargets)
            EXPECT_EQ(kept[target], text) << target;
        EXPECT_EQ(kept["application/x-zerone-bytes"], text);
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, HandOver,
                         testing::Values(HandOverCase{"one_utf8_request", Manner::OneTarget},
                                         HandOverCase{"one_multiple_as_mate_and_gnome", Manner::OneMultiple},
                                         HandOverCase{"each_target_and_no_answer_as_xfce",
                                                      Manner::EachTarget}),
                         CaseName());

} // namespace
