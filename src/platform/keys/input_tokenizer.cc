#include "platform/keys/input_tokenizer.hh"

#include <algorithm>
#include <string_view>

namespace korvane {
namespace {

constexpr uint8_t escape = 0x1B;
constexpr uint8_t bell = 0x07;
constexpr uint8_t del = 0x7F;
constexpr uint8_t pc_backspace = 8;
constexpr uint8_t ctrl_at_scan_code = 3;  // the PC gave 0, 3 for Ctrl+@: a bare 0 is never a key
constexpr uint8_t max_sequence_length = 16;  // bytes after ESC [ or ESC O; a key needs at most 6
constexpr uint16_t max_parameter = 999;
constexpr uint16_t max_mouse_parameter = 9999;  // a cell's column or row
constexpr uint8_t longest_reply = 62;  // bytes between ESC [ and the final; longer is typed, not answered
constexpr uint32_t max_reply_number = 100000;  // a reply's number takes no digit beyond it
constexpr std::string_view kitty_ok = "Gi=31;OK";  // the start of the answer to our query, whose image id is 31

// What the PC's keyboard gave for a key alone and with Shift, Ctrl or Alt held;
// 0 where that combination had no code of its own.
struct PcKey {
    uint8_t plain, shift, ctrl, alt;
};

constexpr PcKey up{scan_code::up, 0, 141, 152};
constexpr PcKey down{scan_code::down, 0, 145, 160};
constexpr PcKey left{scan_code::left, 0, 115, 155};
constexpr PcKey right{scan_code::right, 0, 116, 157};
constexpr PcKey home{71, 0, 119, 151};
constexpr PcKey end{79, 0, 117, 159};
constexpr PcKey page_up{73, 0, 132, 153};
constexpr PcKey page_down{81, 0, 118, 161};
constexpr PcKey insert{82, 0, 146, 162};
constexpr PcKey delete_key{83, 0, 147, 163};
constexpr PcKey back_tab{15, 0, 0, 0};
constexpr PcKey f1{scan_code::f1, 84, 94, 104};
constexpr PcKey f2{scan_code::f2, 85, 95, 105};
constexpr PcKey f3{61, 86, 96, 106};
constexpr PcKey f4{62, 87, 97, 107};
constexpr PcKey f5{63, 88, 98, 108};
constexpr PcKey f6{64, 89, 99, 109};
constexpr PcKey f7{65, 90, 100, 110};
constexpr PcKey f8{66, 91, 101, 111};
constexpr PcKey f9{67, 92, 102, 112};
constexpr PcKey f10{scan_code::f10, 93, 103, 113};
constexpr PcKey f11{133, 135, 137, 139};
constexpr PcKey f12{134, 136, 138, 140};

struct LetterKey {
    char final;
    PcKey key;
};

struct NumberedKey {
    uint16_t number;
    PcKey key;
};

// ESC [ x or ESC O x; with a modifier m, ESC [ 1 ; m x.
constexpr std::array<LetterKey, 11> letter_keys{{
    {'A', up},
    {'B', down},
    {'C', right},
    {'D', left},
    {'H', home},
    {'F', end},
    {'P', f1},
    {'Q', f2},
    {'R', f3},
    {'S', f4},
    {'Z', back_tab},
}};

// ESC [ n ~; with a modifier m, ESC [ n ; m ~.
constexpr std::array<NumberedKey, 20> numbered_keys{{
    {1, home},
    {2, insert},
    {3, delete_key},
    {4, end},
    {5, page_up},
    {6, page_down},
    {7, home},
    {8, end},
    {11, f1},
    {12, f2},
    {13, f3},
    {14, f4},
    {15, f5},
    {17, f6},
    {18, f7},
    {19, f8},
    {20, f9},
    {21, f10},
    {23, f11},
    {24, f12},
}};

// The Linux console's ESC [ [ x.
constexpr std::array<LetterKey, 5> linux_function_keys{{
    {'A', f1},
    {'B', f2},
    {'C', f3},
    {'D', f4},
    {'E', f5},
}};

// Alt with a character: along each row of the keyboard the PC's codes count up.
struct AltRow {
    std::string_view characters;
    uint8_t first_scan_code;
};

constexpr std::array<AltRow, 4> alt_rows{{
    {"1234567890-=", 120},
    {"QWERTYUIOP", 16},
    {"ASDFGHJKL", 30},
    {"ZXCVBNM", 44},
}};

bool is_printable(uint8_t byte)
{
    return byte >= 0x20 && byte < del;
}

// 0 for an Alt combination the PC had no code for.
uint8_t alt_scan_code(uint8_t byte)
{
    const char character = static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
    for (const AltRow& row : alt_rows) {
        const std::size_t at = row.characters.find(character);
        if (at != std::string_view::npos)
            return static_cast<uint8_t>(row.first_scan_code + at);
    }
    return 0;
}

// The modifier parameter is 1 + a set of bits: 1 Shift, 2 Alt, 4 Ctrl (8, Meta, the PC lacked).
// With several held, the PC's keyboard took Alt before Ctrl before Shift.
uint8_t modified_scan_code(const PcKey& key, uint16_t modifier)
{
    const unsigned held = modifier > 1 ? modifier - 1u : 0u;
    if ((held & 2u) && key.alt)
        return key.alt;
    if ((held & 4u) && key.ctrl)
        return key.ctrl;
    if ((held & 1u) && key.shift)
        return key.shift;
    return key.plain;
}

template <typename Table, typename Matches>
const PcKey* find_key(const Table& table, Matches matches)
{
    const auto row = std::find_if(table.begin(), table.end(), matches);
    return row != table.end() ? &row->key : nullptr;
}

// A mouse report's button code (its low bits the button, 32 motion, 64 the wheel; 4, 8 and
// 16 the modifiers, which the explorer does not use) at a 1-based cell; none for a report
// that says nothing the program knows.
std::optional<MouseEvent> mouse_event(uint16_t code, uint16_t column, uint16_t row, bool released)
{
    using Kind = MouseEvent::Kind;
    using Button = MouseEvent::Button;
    if (column == 0 || row == 0)
        return std::nullopt;
    MouseEvent event;
    event.column = column - 1;
    event.row = row - 1;
    const unsigned low = code & 3u;
    if (code & 64u) {
        if (low > 1 || released)
            return std::nullopt;  // sideways wheels, and releases no terminal sends
        event.kind = low == 0 ? Kind::wheel_up : Kind::wheel_down;
        return event;
    }
    constexpr std::array<Button, 4> buttons{Button::left, Button::middle, Button::right, Button::none};
    event.button = buttons[low];
    event.kind = (code & 32u) ? Kind::motion : released ? Kind::release : Kind::press;
    return event;
}

}  // namespace

void InputTokenizer::feed(uint8_t byte, std::chrono::milliseconds now, InputTokens& tokens)
{
    expire(now, tokens);
    m_last_byte = now;
    switch (m_state) {
    case State::ground: start(byte, tokens); break;
    case State::escape: escape_byte(byte, tokens); break;
    case State::csi:
    case State::ss3: sequence_byte(byte, tokens); break;
    case State::linux_function: linux_function_byte(byte, tokens); break;
    case State::control_string: control_string_byte(byte, tokens); break;
    case State::utf8: utf8_byte(byte, tokens); break;
    case State::x10_mouse: x10_mouse_byte(byte, tokens); break;
    }
}

void InputTokenizer::expire(std::chrono::milliseconds now, InputTokens& tokens)
{
    if (pending() && now >= *deadline())
        give_up(tokens);
}

void InputTokenizer::finish(InputTokens& tokens)
{
    give_up(tokens);
}

std::optional<std::chrono::milliseconds> InputTokenizer::deadline() const
{
    if (!pending())
        return std::nullopt;
    return m_last_byte + escape_timeout;
}

void InputTokenizer::start(uint8_t byte, InputTokens& tokens)
{
    if (byte == escape)
        m_state = State::escape;
    else if (byte == 0)
        tokens.push_back(scan_key(ctrl_at_scan_code));
    else if (byte == del)
        tokens.push_back(pc_backspace);
    else if (byte < 0x80)
        tokens.push_back(byte);  // the terminal is raw: control bytes are events like any other
    else
        start_utf8(byte, false);
}

void InputTokenizer::escape_byte(uint8_t byte, InputTokens& tokens)
{
    if (byte == '[' || byte == 'O') {
        m_state = byte == '[' ? State::csi : State::ss3;
        m_sequence = {};
        m_reply = {};
    } else if (byte == ']' || byte == '_') {
        m_state = State::control_string;
        m_string = {byte == '_'};
    } else if (is_printable(byte)) {
        m_state = State::ground;
        if (const uint8_t scan_code = alt_scan_code(byte))
            tokens.push_back(scan_key(scan_code));
    } else if (byte >= 0x80) {
        start_utf8(byte, true);
    } else {
        // Before a control byte (another ESC too) the ESC stands alone.
        tokens.push_back(escape);
        restart(byte, tokens);
    }
}

void InputTokenizer::sequence_byte(uint8_t byte, InputTokens& tokens)
{
    if (!is_printable(byte)) {
        restart(byte, tokens);
        return;
    }
    Sequence& s = m_sequence;
    if (s.length < max_sequence_length)
        ++s.length;
    else
        s.malformed = true;

    const bool csi = m_state == State::csi;
    // rxvt ends a numbered key with $ (Shift), ^ (Ctrl) or @ (both) in place of ~ and a modifier.
    const uint16_t rxvt_modifier = !csi || s.parameter_count != 1 ? 0
                                   : byte == '$'                  ? 2
                                   : byte == '^'                  ? 5
                                   : byte == '@'                  ? 6
                                                                  : 0;
    if (byte >= 0x40 || rxvt_modifier != 0) {
        sequence_end(byte, rxvt_modifier, tokens);
        return;
    }

    reply_byte(byte);
    if (s.malformed)
        return;
    const uint8_t most_parameters = s.mouse ? 3 : 2;
    if (byte >= '0' && byte <= '9') {
        if (s.parameter_count == 0)
            s.parameter_count = 1;
        uint16_t& parameter = s.parameters[s.parameter_count - 1];
        const unsigned value = parameter * 10u + (byte - '0');
        s.malformed = value > (s.mouse ? max_mouse_parameter : max_parameter);
        parameter = static_cast<uint16_t>(std::min(value, unsigned{max_mouse_parameter}));
    } else if (byte == ';') {
        s.malformed = s.parameter_count == most_parameters;
        s.parameter_count = s.parameter_count == 0 ? 2 : s.parameter_count + 1;
    } else if (byte == '<' && csi && s.length == 1) {
        s.mouse = true;  // an SGR mouse report
    } else {
        s.malformed = true;  // other private markers, sub-parameters, intermediates: not keys
    }
}

// The same bytes read as a reply: numbers and semicolons, after a ? for a private one.
void InputTokenizer::reply_byte(uint8_t byte)
{
    ReplyParameters& r = m_reply;
    if (r.malformed)
        return;
    r.malformed = ++r.length > longest_reply;
    if (byte == '?' && r.length == 1) {
        r.is_private = true;
    } else if (byte >= '0' && byte <= '9' && r.current < max_reply_number) {
        r.current = r.current * 10 + (byte - '0');
    } else if (byte == ';') {
        end_number();
    } else {
        r.malformed = true;
    }
}

void InputTokenizer::end_number()
{
    ReplyParameters& r = m_reply;
    if (r.count < r.numbers.size())
        r.numbers[r.count] = r.current;
    r.sixel = r.sixel || (r.count >= 1 && r.current == 4);  // the device attributes' features follow their class
    ++r.count;
    r.current = 0;
}

// ESC [ ... final as one of the replies the program asks for, if it is one.
std::optional<TerminalReply> InputTokenizer::reply_of(uint8_t final) const
{
    const ReplyParameters& r = m_reply;
    if (r.malformed)
        return std::nullopt;
    const auto& n = r.numbers;
    if (r.is_private && final == 'c')
        return DeviceAttributes{r.sixel};
    if (!r.is_private && final == 't' && r.count == 3 && n[0] == 6)
        return CellSizeReport{{n[2], n[1]}};
    if (r.is_private && final == 'S' && r.count == 4 && n[0] == 2)
        return SixelLimitReport{n[1] == 0 ? std::optional<PixelSize>({n[2], n[3]}) : std::nullopt};
    if (r.is_private && final == 'S' && r.count == 3 && n[0] == 1)
        return SixelRegistersReport{n[1] == 0 ? std::optional<int>(n[2]) : std::nullopt};
    return std::nullopt;
}

void InputTokenizer::sequence_end(uint8_t final, uint16_t rxvt_modifier, InputTokens& tokens)
{
    const Sequence& s = m_sequence;
    const bool csi = m_state == State::csi;
    if (csi && s.length == 1 && final == '[') {
        m_state = State::linux_function;
        return;
    }
    if (csi && s.length == 1 && final == 'M') {
        m_state = State::x10_mouse;  // the old mouse report: three bytes follow, whatever they are
        m_x10_count = 0;
        return;
    }
    m_state = State::ground;
    if (csi) {
        end_number();
        if (const std::optional<TerminalReply> reply = reply_of(final)) {
            tokens.push_back(*reply);
            return;
        }
    }
    if (s.malformed)
        return;
    if (s.mouse) {
        if ((final == 'M' || final == 'm') && s.parameter_count == 3) {
            if (const auto event = mouse_event(s.parameters[0], s.parameters[1], s.parameters[2], final == 'm'))
                tokens.push_back(*event);
        }
        return;
    }
    const uint16_t number = std::max<uint16_t>(s.parameters[0], 1);
    const PcKey* key = nullptr;
    if (csi && (final == '~' || rxvt_modifier != 0))
        key = find_key(numbered_keys, [&](const NumberedKey& k) { return k.number == number; });
    else if (final != '~' && number == 1)
        key = find_key(letter_keys, [&](const LetterKey& k) { return k.final == final; });
    if (key)
        tokens.push_back(scan_key(modified_scan_code(*key, rxvt_modifier != 0 ? rxvt_modifier : s.parameters[1])));
}

// Each byte is 32 more than its number; a release says no button, as the report cannot tell which.
void InputTokenizer::x10_mouse_byte(uint8_t byte, InputTokens& tokens)
{
    m_x10[m_x10_count++] = byte;
    if (m_x10_count < m_x10.size())
        return;
    m_state = State::ground;
    if (m_x10[0] < 32 || m_x10[1] < 32 || m_x10[2] < 32)
        return;
    const uint16_t code = m_x10[0] - 32u;
    const bool released = (code & 3u) == 3 && (code & 96u) == 0;
    if (const auto event = mouse_event(code, m_x10[1] - 32u, m_x10[2] - 32u, released))
        tokens.push_back(*event);
}

void InputTokenizer::linux_function_byte(uint8_t byte, InputTokens& tokens)
{
    if (!is_printable(byte)) {
        restart(byte, tokens);
        return;
    }
    m_state = State::ground;
    if (const PcKey* key = find_key(linux_function_keys, [&](const LetterKey& k) { return k.final == byte; }))
        tokens.push_back(scan_key(key->plain));
}

void InputTokenizer::control_string_byte(uint8_t byte, InputTokens& tokens)
{
    ControlString& string = m_string;
    if (byte == bell || byte == escape) {
        // Its end, ESC \, then reads as Alt+\, which has no code.
        m_state = byte == escape ? State::escape : State::ground;
        if (string.application && string.graphics)
            tokens.push_back(KittyGraphicsReply{string.length == kitty_ok.size() && string.matches_ok});
        return;
    }
    if (string.length == 0)
        string.graphics = byte == 'G';
    if (string.length < kitty_ok.size()) {
        string.matches_ok = string.matches_ok && byte == kitty_ok[string.length];
        ++string.length;
    }
}

void InputTokenizer::start_utf8(uint8_t lead, bool alt)
{
    // C0, C1 and F5..FF begin nothing; the rest say how many continuation bytes follow.
    uint8_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0) {
        m_state = State::ground;
        return;
    }
    m_utf8 = {static_cast<char32_t>(lead & (0x7F >> length)), length, static_cast<uint8_t>(length - 1), alt};
    m_state = State::utf8;
}

void InputTokenizer::utf8_byte(uint8_t byte, InputTokens& tokens)
{
    if ((byte & 0xC0) != 0x80) {
        restart(byte, tokens);  // cut short: the byte is not swallowed
        return;
    }
    m_utf8.code_point = (m_utf8.code_point << 6) | (byte & 0x3F);
    if (--m_utf8.remaining > 0)
        return;
    m_state = State::ground;
    // Three and four bytes carry 0x800 and above, or are overlong: never a key of ours.
    if (!m_utf8.alt && m_utf8.length == 2 && m_utf8.code_point <= 0xFF)
        tokens.push_back(static_cast<KeyCode>(m_utf8.code_point));
}

// Drops what is held and reads the byte as the start of something new.
void InputTokenizer::restart(uint8_t byte, InputTokens& tokens)
{
    m_state = State::ground;
    start(byte, tokens);
}

void InputTokenizer::give_up(InputTokens& tokens)
{
    if (m_state == State::escape)
        tokens.push_back(escape);
    else if (m_state == State::ss3 && m_sequence.length == 0)
        tokens.push_back(scan_key(alt_scan_code('O')));  // ESC O alone was Alt+Shift+O
    m_state = State::ground;
}

}  // namespace korvane
