// libFuzzer target for the key decoder: any bytes, arriving at any times.
//
// The input is what a terminal sends, byte for byte, except that 0xFF followed by g is a pause
// of g milliseconds (g = 0 stands for the byte 0xFF itself). A corpus file thus reads as a
// real sequence, and the fuzzer can still put pauses anywhere, shorter and longer than the
// decoder's timeout. An odd pause ends with an expire() of its own; after an even one the
// next byte's feed() has to notice the time that has passed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/keys/key_decoder.hh"

namespace {

using korvane::InputEvent;
using korvane::InputEvents;
using korvane::KeyCode;
using korvane::KeyDecoder;
using std::chrono::milliseconds;

constexpr uint8_t pause_marker = 0xFF;

// Stops the run so that libFuzzer keeps the input; unlike assert it survives NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool is_key(KeyCode key)
{
    return (key >= 1 && key <= 255) || (key >= 257 && key <= 511);
}

// A key, or the mouse at a cell of a terminal's size.
bool is_event(const InputEvent& event)
{
    if (!event.mouse)
        return is_key(event.key);
    return event.key == 0 && event.mouse->column >= 0 && event.mouse->row >= 0 && event.mouse->column < 9999 &&
           event.mouse->row < 9999;
}

class DecoderRun {
public:
    void feed(uint8_t byte)
    {
        ++m_bytes;
        m_decoder.feed(byte, m_now, m_keys);
        take_keys();
        // Every byte restarts the wait for the next one.
        if (m_decoder.pending())
            require(m_decoder.deadline() == m_now + KeyDecoder::escape_timeout);
        check_what_is_held();
    }

    void pause(milliseconds length, bool expire)
    {
        m_now += length;
        if (expire) {
            m_decoder.expire(m_now, m_keys);
            take_keys();
            check_what_is_held();
        }
    }

    void finish()
    {
        m_decoder.finish(m_keys);
        take_keys();
        require(!m_decoder.pending());
    }

private:
    void take_keys()
    {
        for (const InputEvent& event : m_keys)
            require(is_event(event));
        m_key_count += m_keys.size();
        require(m_key_count <= m_bytes);  // no event comes out of nothing
        m_keys.clear();
    }

    // What the decoder holds back is never more than one key, is let go at its deadline and
    // not before, and at the end of input.
    void check_what_is_held() const
    {
        require(m_decoder.pending() == m_decoder.deadline().has_value());
        if (!m_decoder.pending())
            return;
        const milliseconds deadline = *m_decoder.deadline();
        require(deadline > m_now);

        InputEvents keys;
        KeyDecoder early = m_decoder;
        early.expire(deadline - milliseconds{1}, keys);
        require(keys.empty() && early.pending());

        KeyDecoder on_time = m_decoder;
        on_time.expire(deadline, keys);
        require(keys.size() <= 1 && !on_time.pending());

        keys.clear();
        KeyDecoder at_end = m_decoder;
        at_end.finish(keys);
        require(keys.size() <= 1 && !at_end.pending());
        for (const InputEvent& event : keys)
            require(is_key(event.key) && !event.mouse);
    }

    KeyDecoder m_decoder;
    milliseconds m_now{1000};
    InputEvents m_keys;
    size_t m_bytes = 0;
    size_t m_key_count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecoderRun run;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != pause_marker) {
            run.feed(data[i]);
        } else if (i + 1 < size) {
            const uint8_t length = data[++i];
            if (length == 0)
                run.feed(pause_marker);
            else
                run.pause(milliseconds{length}, length % 2 == 1);
        }
    }
    run.finish();
    return 0;
}
