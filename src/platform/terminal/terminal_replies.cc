#include "platform/terminal/terminal_replies.hh"

#include <optional>
#include <string_view>

namespace korvane {

namespace {

constexpr uint8_t escape = 0x1B;
constexpr uint8_t bell = 0x07;
constexpr size_t longest_reply = 64;  // CSI replies are short; longer is typed, not answered
constexpr std::string_view kitty_ok = "Gi=31;OK";  // the answer to our query, whose image id is 31

// "6;13;8" as numbers; none when anything else is in it.
std::optional<std::vector<int>> numbers_of(std::string_view text)
{
    std::vector<int> numbers{0};
    for (const char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

}  // namespace

std::string terminal_queries(bool ask_kitty, bool ask_cell_size)
{
    std::string queries;
    if (ask_kitty)
        queries += "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\";  // kitty graphics: may we send a 1x1 RGB image?
    if (ask_cell_size)
        queries += "\033[16t";  // report the cell size in pixels
    queries += "\033[?1;1;0S";  // report the number of sixel colour registers
    queries += "\033[?2;1;0S";  // report the largest sixel image
    queries += "\033[c";        // primary device attributes
    return queries;
}

void TerminalReplies::feed(std::string_view bytes)
{
    for (const char byte : bytes)
        feed(static_cast<uint8_t>(byte));
}

void TerminalReplies::feed(uint8_t byte)
{
    switch (m_state) {
    case State::ground:
        if (byte == escape) {
            m_held.assign(1, static_cast<char>(byte));
            m_state = State::escape;
        } else {
            m_keys.push_back(byte);
        }
        return;
    case State::escape:
        if (byte == '[' || byte == '_') {
            m_held += static_cast<char>(byte);
            m_state = byte == '[' ? State::csi : State::apc;
            return;
        }
        break;
    case State::csi:
        if (byte >= 0x20 && byte <= 0x3F && m_held.size() < longest_reply) {
            m_held += static_cast<char>(byte);
            return;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            m_held += static_cast<char>(byte);
            csi_final(byte);
            return;
        }
        break;
    case State::apc:
        if (byte == escape) {
            m_state = State::apc_escape;
        } else if (byte == bell) {
            apc_end();
        } else if (m_held.size() < longest_reply) {
            m_held += static_cast<char>(byte);
        }
        return;
    case State::apc_escape:
        apc_end();
        if (byte == '\\')
            return;
        // ESC and something else: the string ended, and a new sequence begins.
        m_held.assign(1, static_cast<char>(escape));
        m_state = State::escape;
        feed(byte);
        return;
    }
    // Not a reply after all: what was held goes on as keys, and this byte starts afresh.
    pass_held();
    feed(byte);
}

void TerminalReplies::csi_final(uint8_t final)
{
    const std::string_view body = std::string_view(m_held).substr(2, m_held.size() - 3);
    const bool is_private = !body.empty() && body.front() == '?';
    const auto numbers = numbers_of(is_private ? body.substr(1) : body);
    bool reply = false;
    if (numbers && is_private && final == 'c') {
        // The first number is the terminal's class, the rest its features.
        for (size_t i = 1; i < numbers->size(); ++i)
            m_answers.sixel = m_answers.sixel || (*numbers)[i] == 4;
        m_answers.attributes = true;
        reply = true;
    } else if (numbers && !is_private && final == 't' && numbers->size() == 3 && (*numbers)[0] == 6) {
        m_answers.cell = {(*numbers)[2], (*numbers)[1]};
        reply = true;
    } else if (numbers && is_private && final == 'S' && numbers->size() == 4 && (*numbers)[0] == 2) {
        if ((*numbers)[1] == 0)
            m_answers.sixel_limit = {(*numbers)[2], (*numbers)[3]};
        reply = true;
    } else if (numbers && is_private && final == 'S' && numbers->size() == 3 && (*numbers)[0] == 1) {
        if ((*numbers)[1] == 0)
            m_answers.sixel_registers = (*numbers)[2];
        reply = true;
    }
    if (reply) {
        m_held.clear();
        m_state = State::ground;
    } else {
        pass_held();
    }
}

// Any such string is a reply: no key sends one that ends.
void TerminalReplies::apc_end()
{
    if (std::string_view(m_held).substr(2).starts_with(kitty_ok))
        m_answers.kitty = true;
    m_held.clear();
    m_state = State::ground;
}

void TerminalReplies::pass_held()
{
    m_keys.insert(m_keys.end(), m_held.begin(), m_held.end());
    m_held.clear();
    m_state = State::ground;
}

void TerminalReplies::finish()
{
    if (m_state == State::apc_escape)
        m_held += static_cast<char>(escape);
    pass_held();
}

std::vector<uint8_t> TerminalReplies::take_keys()
{
    std::vector<uint8_t> keys;
    keys.swap(m_keys);
    return keys;
}

}  // namespace korvane
