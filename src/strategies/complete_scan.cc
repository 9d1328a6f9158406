#include "strategies/complete_scan.hh"

#include <array>

namespace korvane {

namespace {

// Pixels of the scan on their way: worked out together, recorded in order.
class ScanBatch {
public:
    explicit ScanBatch(PlotContext& context) : m_context(context), m_capacity(context.pixels_per_batch()) {}

    void add(pixel_ref pixel)
    {
        m_pixels[m_size++] = pixel;
        if (m_size == m_capacity)
            flush();
    }

    void flush()
    {
        m_context.escape_counts(std::span(m_pixels.data(), m_size), m_counts);
        for (size_t i = 0; i < m_size; ++i)
            m_context.record(m_pixels[i], m_counts[i]);
        m_size = 0;
    }

private:
    PlotContext& m_context;
    size_t m_capacity;
    size_t m_size = 0;
    std::array<pixel_ref, PlotContext::largest_batch> m_pixels;
    std::array<uint32_t, PlotContext::largest_batch> m_counts;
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
        for (uint8_t bit = 0; bit < 8; ++bit)
            batch.add(pixel_ref{static_cast<uint16_t>(byte_index), bit});
    }
    batch.flush();
}

}  // namespace korvane
