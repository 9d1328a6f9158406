/*
 * Checks how a terminal's bytes become keys, mouse events and replies to queries, and how the time
 * between bytes settles a sequence left unfinished. Tables pair input bytes with the tokens
 * expected; most go through one helper that feeds every byte at the same moment and then ends the
 * input, so that time plays no part. The timing tests pass their own clock values to the tokenizer
 * and never sleep. In each case tokens are appended to a list the caller owns, which is compared
 * whole, so order and extra tokens count too. A final sweep tries every pair of bytes after four
 * beginnings.
 */
#include "platform/keys/input_tokenizer.hh"

#include <gtest/gtest.h>

#include <ostream>
#include <variant>
#include <string>
#include <vector>

namespace korvane {

// Tokens as a failing case shows them.
void PrintTo(const InputEvent& event, std::ostream* out)
{
    // An event is either a mouse event or a key; key is printed only when mouse is empty.
    if (event.mouse)
        *out << "mouse " << int(event.mouse->kind) << ' ' << int(event.mouse->button) << " at " << event.mouse->column
             << ',' << event.mouse->row;
    else
        *out << "key " << event.key;
}
// GoogleTest finds these overloads through the namespace of the argument's type. They therefore
// stand in korvane itself: inside the unnamed namespace below they would not be found, and a
// failing case would show raw bytes or the like.
void PrintTo(const DeviceAttributes& r, std::ostream* out) { *out << "sixel " << r.sixel; }
void PrintTo(const CellSizeReport& r, std::ostream* out) { *out << r.cell.width << 'x' << r.cell.height; }
void PrintTo(const SixelLimitReport& r, std::ostream* out)
{
    // A refused query has no limit, and then nothing is printed.
    if (r.limit)
        *out << r.limit->width << 'x' << r.limit->height;
}
// A refusal has no number and shows as -1.
void PrintTo(const SixelRegistersReport& r, std::ostream* out) { *out << r.registers.value_or(-1); }
void PrintTo(const KittyGraphicsReply& r, std::ostream* out) { *out << "ok " << r.ok; }

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Tokens = InputTokens;

constexpr KeyCode esc = 27;
// Keys without a character are 256 plus the PC's scan code, the second byte after a 0: Alt+P is 0
// then 25, so 256 + 25 = 281. Likewise up is 256 + 72 and F1 is 256 + 59.
constexpr KeyCode alt_p = 281;
constexpr KeyCode up = 328;
constexpr KeyCode f1 = 315;
constexpr KeyCode f10 = 324;

// Runs a whole input through a fresh tokenizer, so nothing pending carries over from one case to
// the next. Every byte arrives at 0ms, which means no timeout can fall between two of them.
Tokens tokenize(const std::string& bytes)
{
    InputTokenizer tokenizer;
    Tokens tokens;
    for (const char byte : bytes)
        tokenizer.feed(static_cast<uint8_t>(byte), 0ms, tokens);
    // The end of input settles what is still pending. A lone ESC becomes the Escape key and ESC O
    // becomes Alt+O, but an unfinished ESC [ 1 ; gives nothing. Without this call those last keys
    // would be missing from the result.
    tokenizer.finish(tokens);
    return tokens;
}

// The codes a key may have: 1 to 255 for characters and 257 to 511 for 256 plus a scan code. 0
// only announces a scan code, and 256 would be a scan code of 0, so neither is a key.
bool is_key(KeyCode key)
{
    return (key >= 1 && key <= 255) || (key >= 257 && key <= 511);
}

// Column and row count from 0 here, while the terminal's reports count from 1: ESC [ < 0 ; 10 ; 5
// M is a press at 9, 4.
MouseEvent mouse(MouseEvent::Kind kind, MouseEvent::Button button, int column, int row)
{
    return MouseEvent{kind, button, column, row};
}

// Keys, the mouse's SGR reports (ESC [ < button ; column ; row, M pressed or moved, m
// released) at 1-based cells and the old reports of three bytes, each 32 more than its
// number, and the replies to our queries. Octal escapes for ESC: a hex escape would swallow
// the letters and digits after it.
TEST(InputTokenizer, TurnsBytesIntoKeysMouseEventsAndReplies)
{
    using Kind = MouseEvent::Kind;
    using Button = MouseEvent::Button;
    struct Case {
        const char* name;
        // A std::string, since some inputs hold a 0 byte. The s suffix on such a literal keeps its
        // full length, where a plain literal would end at the 0.
        std::string bytes;
        // Keys, mouse events and replies share one list, so a row also fixes their order among
        // each other.
        Tokens tokens;
    };
    // True when 4 stands anywhere after the first number. An empty first place still counts as the
    // first, so ESC [ ? ; 4 c has sixel.
    const DeviceAttributes sixel{true};
    const DeviceAttributes no_sixel{false};
    // A key's second number is 1 plus its modifiers, Shift 1, Alt 2, Ctrl 4: in ESC [ 1 ; 5 A, 5 -
    // 1 = 4 is Ctrl. Mouse buttons add 4, 8 and 16 for Shift, Alt and Ctrl, 32 for motion and 64
    // for the wheel, so 24 is the left button with Alt and Ctrl, and 35 is 32 + 3, a move with
    // none. The old report # " ! is 35, 34, 33; less 32 that is 3, 2, 1: a release at column 1,
    // row 0. The cell size comes height first: 6 ; 13 ; 6 is 6 wide and 13 high.
    const Case cases[] = {
        {"printable characters", "aZ~ ", {'a', 'Z', '~', ' '}},
        {"control bytes are themselves", "\r\n\t\x03\x08", {13, 10, 9, 3, 8}},
        {"DEL is the PC's backspace", "\x7f", {8}},
        {"a bare 0 is 0 then 3", "\0x"s, {scan_key(3), 'x'}},

        {"CSI arrows", "\033[A\033[B\033[D\033[C", {up, scan_key(80), scan_key(75), scan_key(77)}},
        {"SS3 arrows", "\033OA\033OB\033OD\033OC", {up, scan_key(80), scan_key(75), scan_key(77)}},
        {"Home and End by letter", "\033[H\033[F\033OH\033OF", {scan_key(71), scan_key(79), scan_key(71), scan_key(79)}},
        {"editing keys by number", "\033[1~\033[2~\033[3~\033[4~\033[5~\033[6~\033[7~\033[8~",
         {scan_key(71), scan_key(82), scan_key(83), scan_key(79), scan_key(73), scan_key(81), scan_key(71),
          scan_key(79)}},
        {"F1..F4 as SS3", "\033OP\033OQ\033OR\033OS", {f1, scan_key(60), scan_key(61), scan_key(62)}},
        {"F1..F12 by number",
         "\033[11~\033[12~\033[13~\033[14~\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~",
         {f1, scan_key(60), scan_key(61), scan_key(62), scan_key(63), scan_key(64), scan_key(65), scan_key(66),
          scan_key(67), f10, scan_key(133), scan_key(134)}},
        {"Linux console F1..F5", "\033[[A\033[[B\033[[C\033[[D\033[[E",
         {f1, scan_key(60), scan_key(61), scan_key(62), scan_key(63)}},

        {"Shift, Ctrl, Alt with F1", "\033[1;2P\033[1;5P\033[1;3P", {scan_key(84), scan_key(94), scan_key(104)}},
        {"Shift, Ctrl, Alt with F10", "\033[21;2~\033[21;5~\033[21;3~", {scan_key(93), scan_key(103), scan_key(113)}},
        {"Ctrl with Left, Right, Home, End", "\033[1;5D\033[1;5C\033[1;5H\033[1;5F",
         {scan_key(115), scan_key(116), scan_key(119), scan_key(117)}},
        {"Ctrl with PgUp, PgDn", "\033[5;5~\033[6;5~", {scan_key(132), scan_key(118)}},
        {"Ctrl+Up and Shift+F11 of the enhanced keyboard", "\033[1;5A\033[23;2~", {scan_key(141), scan_key(135)}},
        {"Shift on an arrow or PgUp is the key alone", "\033[1;2A\033[5;2~", {up, scan_key(73)}},
        {"rxvt's $ ^ @ endings: Shift, Ctrl, both; the next key is kept", "\033[7$a\033[5^\033[2@",
         {scan_key(71), 'a', scan_key(132), scan_key(146)}},
        {"Meta has no PC code: the key alone", "\033[1;9A", {up}},

        {"Alt+p is 0 then 25", "\033p", {alt_p}},
        {"Alt+P too", "\033P", {alt_p}},
        {"Alt+letter at the ends of the rows", "\033q\033a\033z\033m\033L",
         {scan_key(16), scan_key(30), scan_key(44), scan_key(50), scan_key(38)}},
        {"Alt+digits, minus, equals", "\0331\0339\0330\033-\033=",
         {scan_key(120), scan_key(128), scan_key(129), scan_key(130), scan_key(131)}},
        {"other Alt characters are dropped", "\033!\033 \033/\033\xc3\xa9x", {'x'}},
        {"ESC O with nothing after is Alt+O", "\033O", {scan_key(24)}},

        {"a lone ESC at the end", "\033", {esc}},
        {"ESC ESC: the second starts anew", "\033\033[A", {esc, up}},
        {"ESC before a control byte stands alone", "\033\r\033\x7f", {esc, 13, esc, 8}},

        {"UTF-8 up to 255", "\xc3\xa9\xc2\x80\xc3\xbf", {233, 128, 255}},
        {"UTF-8 above 255 is dropped whole", "a\xe2\x82\xac\xf0\x9f\x98\x80" "b", {'a', 'b'}},
        {"stray continuation bytes", "\x80\xbfx", {'x'}},
        {"a cut-short sequence keeps what follows", "\xc3x\xe2\x82\033[A\xc3", {'x', up}},
        {"overlong forms are not characters", "\xc0\xa1\xe0\x80\xa1\xf0\x80\x80\xa1x", {'x'}},
        {"bytes that begin nothing", "\xf5\xf8\xffx", {'x'}},

        {"device attributes reply", "\033[?62;4cx", {DeviceAttributes{true}, 'x'}},
        {"bracketed paste mark", "\033[200~x", {'x'}},
        {"too many parameters", "\033[1;5;2Ax", {'x'}},
        {"a number beyond any key", "\033[99999999999999999999~x", {'x'}},
        {"an endless sequence", "\033["s + std::string(1000, '0') + "1~x", {'x'}},
        {"sub-parameters", "\033[1;5:1Ax", {'x'}},
        {"unknown finals", "\033[J\033OM\033O~\033[2A\033[[Zx", {'x'}},
        {"a control byte cuts a sequence short", "\033[1;5\r\033[[\tx", {13, 9, 'x'}},
        {"a colour reply ended by ESC \\", "\033]11;rgb:0000/0000/0000\033\\x", {'x'}},
        {"a graphics reply ended by BEL", "\033_Gi=31;OK\ax", {KittyGraphicsReply{true}, 'x'}},
        {"unfinished sequences at the end", "\033[1;", {}},

        {"a left press and release", "\033[<0;10;5M\033[<0;10;5m",
         {mouse(Kind::press, Button::left, 9, 4), mouse(Kind::release, Button::left, 9, 4)}},
        {"the middle and right buttons", "\033[<1;1;1M\033[<2;80;24M",
         {mouse(Kind::press, Button::middle, 0, 0), mouse(Kind::press, Button::right, 79, 23)}},
        {"a drag and a move with no button", "\033[<32;11;5M\033[<35;3;4M",
         {mouse(Kind::motion, Button::left, 10, 4), mouse(Kind::motion, Button::none, 2, 3)}},
        {"the wheel", "\033[<64;7;8M\033[<65;7;8M",
         {mouse(Kind::wheel_up, Button::none, 6, 7), mouse(Kind::wheel_down, Button::none, 6, 7)}},
        {"Shift, Alt and Ctrl are passed over", "\033[<4;2;2M\033[<24;2;2m",
         {mouse(Kind::press, Button::left, 1, 1), mouse(Kind::release, Button::left, 1, 1)}},
        {"in order among keys", "a\033[<0;1;1Mb", {'a', mouse(Kind::press, Button::left, 0, 0), 'b'}},
        {"the largest cell", "\033[<0;9999;9999M", {mouse(Kind::press, Button::left, 9998, 9998)}},
        {"beyond it", "\033[<0;10000;1Mx", {'x'}},
        {"cell 0", "\033[<0;0;1Mx", {'x'}},
        {"a sideways wheel", "\033[<66;1;1Mx", {'x'}},
        {"two numbers or four", "\033[<0;1Mx\033[<0;1;1;1My", {'x', 'y'}},
        {"other finals", "\033[<0;1;1~x", {'x'}},
        {"< after a number", "\033[1<Ax", {'x'}},
        {"cut short by a control byte", "\033[<0;1\r", {13}},
        {"an old report: press, release, wheel", "\033[M !!\033[M#\"!\033[M`!!x",
         {mouse(Kind::press, Button::left, 0, 0), mouse(Kind::release, Button::none, 1, 0),
          mouse(Kind::wheel_up, Button::none, 0, 0), 'x'}},
        {"an old report cut off at the end", "\033[M !", {}},

        {"a VT340's attributes list sixel", "\033[?63;1;2;4;6;9;15;16;22;28c", {sixel}},
        {"without 4, no sixel", "\033[?64;1;2;6;9;15;16;17;18;21;22;28c", {no_sixel}},
        {"14 is not 4", "\033[?62;14;40c", {no_sixel}},
        {"the first number is the class, not a feature", "\033[?4c", {no_sixel}},
        {"a multiplexer with sixel", "\033[?1;2;4c", {sixel}},
        {"attributes with nothing in them", "\033[?c\033[?;4c", {no_sixel, sixel}},
        {"kitty graphics", "\033_Gi=31;OK\033\\\033[?62;22c", {KittyGraphicsReply{true}, no_sixel}},
        {"kitty's refusal is a reply too", "\033_Gi=31;ENOTSUPPORTED:no\033\\", {KittyGraphicsReply{false}}},
        {"a string that is no graphics reply", "\033_i=31;OK\033\\\033]Gi=31;OK\ax", {'x'}},
        {"the cell size", "\033[6;13;6t", {CellSizeReport{{6, 13}}}},
        {"the largest sixel image", "\033[?2;0;1000;800S", {SixelLimitReport{PixelSize{1000, 800}}}},
        {"the largest sixel image, refused", "\033[?2;3;0;0S", {SixelLimitReport{}}},
        {"the colour registers", "\033[?1;0;256S", {SixelRegistersReport{256}}},
        {"the colour registers, refused", "\033[?1;3;0S", {SixelRegistersReport{}}},
        {"numbers up to 999999", "\033[6;999999;0001t\033[6;1000000;1tx", {CellSizeReport{{1, 999999}}, 'x'}},
        {"62 bytes of a reply and no more", "\033[?"s + std::string(60, '0') + "4c\033[?" + std::string(61, '0') + "4cx",
         {no_sixel, 'x'}},
        {"keys before the replies", "ab\033[A\033[?63;4c", {'a', 'b', up, sixel}},
        {"keys between them", "\033[6;13;6tx\033[15~\033[1;5Ay\033[?63;4c",
         {CellSizeReport{{6, 13}}, 'x', scan_key(63), scan_key(141), 'y', sixel}},
        {"keys behind them", "\033[?63;4cq\033", {sixel, 'q', esc}},
        {"Alt with a key, and Escape", "\033x\033\033[?63;4c", {scan_key(45), esc, sixel}},
        {"reports that were not asked for", "\033[8;24;80t\033[4;768;1024t\033[?2;0;1;1;1S\033[62;4cx", {'x'}},
        {"replies cut short by a control byte", "\033[?62;4\r\033_Gi=31;OK", {13}},
    };
    // Many inputs that give nothing end in an x. It must come out as a key, which shows that the
    // tokenizer dropped exactly the sequence and was ready for the next byte.
    for (const Case& c : cases)
        EXPECT_EQ(tokenize(c.bytes), c.tokens) << c.name;
}

TEST(InputTokenizer, TimeBetweenBytes)
{
    struct Case {
        const char* name;
        std::string before;
        // From the bytes of before, which all arrive together, to those of after.
        std::chrono::milliseconds gap;
        std::string after;
        Tokens tokens;
    };
    // A pending sequence lives for 50 ms, so a gap of 10ms continues it and one of 60ms does not.
    // What is given up then depends on how far it got: a lone ESC turns into the Escape key, while
    // a begun ESC [ is dropped without a token. The bytes that come late are read afresh, which is
    // why the 4c of a broken reply arrives as two typed keys.
    const Case cases[] = {
        {"ESC then p within the timeout is Alt+P", "\033", 10ms, "p", {alt_p}},
        {"ESC then p after the timeout is ESC and p", "\033", 60ms, "p", {esc, 'p'}},
        {"a sequence in two parts within the timeout", "\033[", 10ms, "A", {up}},
        {"an unfinished sequence does not swallow a later key", "\033[1;", 60ms, "A", {'A'}},
        {"a reply in two parts within the timeout", "k\033[?63;1", 10ms, "c", {'k', DeviceAttributes{false}}},
        {"a string in two parts within the timeout", "\033_Gi=31;O", 10ms, "K\033\\", {KittyGraphicsReply{true}}},
        {"the rest of a reply after the timeout is typed", "\033[?63;", 60ms, "4c", {'4', 'c'}},
    };
    for (const Case& c : cases) {
        InputTokenizer tokenizer;
        Tokens tokens;
        const auto start = 1000ms;
        for (const char byte : c.before)
            tokenizer.feed(static_cast<uint8_t>(byte), start, tokens);
        // expire is not called between the two parts, so feed itself has to settle an overdue
        // sequence before it reads the new byte.
        for (const char byte : c.after)
            tokenizer.feed(static_cast<uint8_t>(byte), start + c.gap, tokens);
        tokenizer.finish(tokens);
        EXPECT_EQ(tokens, c.tokens) << c.name;
    }
}

// Follows one ESC through its wait, as a caller does that sleeps until deadline() and then calls
// expire. With nothing pending there is no deadline, and such a caller can wait for input without
// a limit.
TEST(InputTokenizer, LoneEscapeExpiresAtItsDeadline)
{
    InputTokenizer tokenizer;
    Tokens tokens;
    EXPECT_FALSE(tokenizer.pending());
    EXPECT_EQ(tokenizer.deadline(), std::nullopt);

    tokenizer.feed(27, 1000ms, tokens);
    EXPECT_TRUE(tokenizer.pending());
    // 50 ms after the byte came, on the caller's clock.
    EXPECT_EQ(tokenizer.deadline(), 1050ms);

    // One millisecond early, nothing may happen: the next byte could still make this ESC part of a
    // sequence.
    tokenizer.expire(1049ms, tokens);
    EXPECT_TRUE(tokens.empty());
    // The deadline itself already counts as too late. Were it not so, a caller waking exactly on
    // time would find the ESC still pending and the same deadline set.
    tokenizer.expire(*tokenizer.deadline(), tokens);
    EXPECT_EQ(tokens, Tokens{esc});
    EXPECT_FALSE(tokenizer.pending());
    EXPECT_EQ(tokenizer.deadline(), std::nullopt);
}

// Whatever two bytes follow nothing, ESC, ESC [ or ESC O: never a 0, a 256 or a code beyond
// 511 (or a reply: ESC [ ? c is the device attributes).
TEST(InputTokenizer, EveryShortInputGivesOnlyKeys)
{
    // Four beginnings with 256 * 256 endings each make 262144 inputs.
    for (const std::string& prefix : {""s, "\033"s, "\033["s, "\033O"s}) {
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                // The cast to char makes one byte of the number; tokenize turns it back into 0 to
                // 255, whether char is signed or not.
                const Tokens tokens = tokenize(prefix + static_cast<char>(first) + static_cast<char>(second));
                for (const InputToken& token : tokens) {
                    const auto* event = std::get_if<InputEvent>(&token);
                    // An event must be a key and no mouse event: two bytes are too few to finish
                    // either kind of mouse report, even after ESC [ M. Any other token is a reply,
                    // allowed only when the two bytes are ? and c. ASSERT ends the sweep at the
                    // first failure, which would otherwise repeat for thousands of inputs.
                    ASSERT_TRUE(event ? !event->mouse && is_key(event->key) : first == '?' && second == 'c')
                        << ::testing::PrintToString(token) << " from " << prefix.size() << ' ' << first << ' '
                        << second;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvane
