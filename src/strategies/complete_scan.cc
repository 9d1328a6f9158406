#include "strategies/complete_scan.hh"

namespace korvane {

void complete_scan(PlotContext& context)
{
    int16_t countdown = scan_poll_interval;
    for (uint32_t byte_index = 0; byte_index <= context.last_byte; ++byte_index) {
        // First tested before byte 63, then before every 64th byte after it.
        if (--countdown <= 0) {
            countdown = scan_poll_interval;
            if (context.hooks.key_waiting())
                context.hooks.take_scan_key();
        }
        for (uint8_t bit = 0; bit < 8; ++bit)
            context.evaluate(static_cast<uint16_t>(byte_index), bit);
    }
}

}  // namespace korvane
