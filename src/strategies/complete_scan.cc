#include "strategies/complete_scan.hh"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace korvane {

namespace {

// Walks the screen in memory order and tests the keyboard first before byte 63, then before
// every 64th byte after it. Pixels gives the bytes' escapes: before_test() leaves every byte
// before the test recorded and counted, add_byte(byte_index) sees to one more byte.
template <class Pixels>
void scan_in_order(PlotContext& context, Pixels& pixels)
{
    int16_t countdown = scan_poll_interval;
    for (uint32_t byte_index = 0; byte_index <= context.last_byte; ++byte_index) {
        if (--countdown <= 0) {
            countdown = scan_poll_interval;
            pixels.before_test();
            if (context.hooks.key_waiting())
                context.hooks.take_scan_key();
        }
        pixels.add_byte(static_cast<uint16_t>(byte_index));
    }
    pixels.before_test();
}

// Pixels of the scan on their way: worked out together, recorded in order.
class ScanBatch {
public:
    explicit ScanBatch(PlotContext& context) : m_context(context), m_capacity(context.pixels_per_batch()) {}

    void add_byte(uint16_t byte_index)
    {
        for (uint8_t bit = 0; bit < 8; ++bit) {
            m_pixels[m_size++] = pixel_ref{byte_index, bit};
            if (m_size == m_capacity)
                before_test();
        }
    }

    void before_test()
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

// The scan's escapes worked out ahead by workers, a stretch of bytes at a time, each stretch
// taken by whichever worker is free; recorded by the calling thread as they come. The workers
// are stopped and joined however the scan ends, F10 included.
class ScanAhead {
public:
    static constexpr uint32_t stretch_bytes = PlotContext::largest_batch / 8;

    ScanAhead(PlotContext& context, unsigned threads)
        : m_context(context), m_stretches(uint32_t{context.last_byte} / stretch_bytes + 1),
          m_escapes(size_t{context.last_byte + 1U} * 8), m_done(m_stretches)
    {
        m_workers.reserve(threads);
        for (unsigned i = 0; i < threads; ++i)
            m_workers.emplace_back([this] { work(); });
    }
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;
    ~ScanAhead()
    {
        m_stop = true;
        for (std::thread& worker : m_workers)
            worker.join();
    }

    void add_byte(uint16_t byte_index)
    {
        std::atomic<bool>& done = m_done[byte_index / stretch_bytes];
        done.wait(false, std::memory_order_acquire);
        for (uint8_t bit = 0; bit < 8; ++bit)
            m_context.record(pixel_ref{byte_index, bit}, m_escapes[size_t{byte_index} * 8 + bit]);
    }
    static void before_test() {}

private:
    void work()
    {
        std::array<pixel_ref, PlotContext::largest_batch> pixels;
        std::array<PlanePoint, PlotContext::largest_batch> points;
        for (uint32_t stretch; (stretch = m_next++) < m_stretches;) {
            const uint32_t first = stretch * stretch_bytes;
            const uint32_t last = std::min<uint32_t>(first + stretch_bytes - 1, m_context.last_byte);
            size_t size = 0;
            for (uint32_t byte_index = first; byte_index <= last; ++byte_index)
                for (uint8_t bit = 0; bit < 8; ++bit)
                    pixels[size++] = pixel_ref{static_cast<uint16_t>(byte_index), bit};
            const std::span<Escape> escapes(&m_escapes[size_t{first} * 8], size);
            if (!m_context.escapes(std::span(pixels.data(), size), escapes, points, &m_stop))
                return;
            m_done[stretch].store(true, std::memory_order_release);
            m_done[stretch].notify_one();
        }
    }

    PlotContext& m_context;
    const uint32_t m_stretches;
    std::vector<Escape> m_escapes;
    std::vector<std::atomic<bool>> m_done;
    std::atomic<uint32_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
};

}  // namespace

void complete_scan(PlotContext& context)
{
    ScanBatch batch(context);
    scan_in_order(context, batch);
}

void complete_scan(PlotContext& context, unsigned threads)
{
    if (threads <= 1) {
        complete_scan(context);
        return;
    }
    ScanAhead ahead(context, threads);
    scan_in_order(context, ahead);
}

}  // namespace korvane
