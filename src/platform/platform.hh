#pragma once

#include <cstdint>
#include <ctime>

#include "base/console_sink.hh"
#include "base/indexed_image.hh"

namespace korvane {

// What the program reads of the screen: its size in pixels and the mode number.
struct video_config {
    int16_t screen_width = 0;
    int16_t screen_height = 0;
    int16_t mode = 0;
};

inline constexpr int16_t text_mode = 3;
inline constexpr int16_t vga_mode = 18;  // 640x480, 16 colours
inline constexpr int16_t ega_mode = 16;  // 640x350, 16 colours

// What the query reports in each mode the program uses; the text mode's size is nominal.
constexpr video_config config_of_mode(int16_t mode)
{
    switch (mode) {
    case vga_mode:
        return {640, 480, vga_mode};
    case ega_mode:
        return {640, 350, ega_mode};
    default:
        return {720, 400, mode};
    }
}

// What the next key does while a graphics mode is on, for the platform to tell beside the
// picture.
enum class Hint : uint8_t {
    scan_ends_on_f10,   // a complete scan runs, and only F10 ends it
    key_fills_picture,  // a contour plot is done: a key fills it, and the next ends the run
    key_ends_run,       // the picture is finished: a key ends the run
};

// Everything the program needs of the machine it runs on, and nothing more.
// Console output (bell included) is the ConsoleSink part.
class Platform : public ConsoleSink {
public:
    // One unechoed character in the PC's form: a key's character, or 0 and then its scan
    // code. Blocks until there is one. At end of input it yields F10 (0, then 68).
    virtual uint8_t read_char() = 0;
    // Whether a key is waiting; neither blocks nor consumes. False at end of input.
    virtual bool key_waiting() = 0;

    virtual video_config query_video_config() = 0;
    // 0 when the mode cannot be set. A graphics mode starts as a blank screen.
    virtual int16_t set_video_mode(int16_t mode) = 0;
    virtual void clear_screen() = 0;

    virtual std::time_t calendar_seconds() = 0;

    // The picture that a graphics mode shows, one palette index a pixel; its pixels stay
    // where they are and change as the plot runs. Presented at ticks and before every
    // blocking read while a graphics mode is on.
    virtual void show_picture(const IndexedImage& picture) = 0;
    // The raster may have changed. Tests no keys.
    virtual void tick() = 0;
    // Holds until the next hint or the next mode set. Nothing of the picture or the console
    // output changes with it.
    virtual void show_hint(Hint hint) = 0;
    // True once console output could not be written (a full disk, a reader gone): the run goes
    // on to its end, and then fails.
    virtual bool output_failed() const { return false; }

    virtual ~Platform() = default;
};

}  // namespace korvane
