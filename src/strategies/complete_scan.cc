#include "strategies/complete_scan.hh"

#include <array>

namespace korvane {

namespace {

// Pixels of the scan on their way: worked out together, recorded in order.
class ScanBatch {
public:
    explicit ScanBatch(PlotContext& context) : m_context(context), m_capacity(context.pixels_per_batch()) {}
    ~ScanBatch() { flush(); }

    void add_byte(uint16_t byte_index)
    {
        for (uint8_t bit = 0; bit < 8; ++bit) {
            m_pixels[m_size++] = pixel_ref{byte_index, bit};
            if (m_size == m_capacity)
                flush();
        }
    }

    void flush()
    {
        m_context.escapes(std::span(m_pixels.data(), m_size), m_escapes);
        for (size_t i = 0; i < m_size; ++i)
            m_context.record(m_pixels[i], m_escapes[i]);
        m_size = 0;
    }

private:
    PlotContext& m_context;
    size_t m_capacity;
    size_t m_size = 0;
    std::array<pixel_ref, PlotContext::largest_batch> m_pixels;
    std::array<Escape, PlotContext::largest_batch> m_escapes;
};

}  // namespace

void complete_scan(PlotContext& context)
{
    ScanBatch batch(context);
    int16_t countdown = scan_poll_interval;
    for (uint32_t byte_index = 0; byte_index <= context.last_byte; ++byte_index) {
        // First tested before byte 63, then before every 64th byte after it; every byte
        // before the test is evaluated and counted by then.
        if (--countdown <= 0) {
            countdown = scan_poll_interval;
            batch.flush();
            if (context.hooks.key_waiting())
                context.hooks.take_scan_key();
        }
        batch.add_byte(static_cast<uint16_t>(byte_index));
    }
}

void scan_bytes(PlotContext& context, uint16_t first, uint16_t last)
{
    ScanBatch batch(context);
    for (uint32_t byte_index = first; byte_index <= last; ++byte_index)
        batch.add_byte(static_cast<uint16_t>(byte_index));
}

}  // namespace korvane
