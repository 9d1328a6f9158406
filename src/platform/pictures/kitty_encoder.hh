#pragma once

#include <string_view>

#include "platform/pictures/pixel_presenter.hh"

namespace korvane {

// Images in the kitty graphics protocol: the picture as a PNG of its 16 colours, sent in
// chunks, always as the one placement of the one image, so that each whole frame replaces
// the last; a part replaces its rectangle of the image's pixels in place. The cursor stays
// where it is.
class KittyEncoder final : public ImageEncoder {
public:
    void encode(const IndexedImage& picture, std::string& out) override;
    void encode_part(const IndexedImage& part, uint32_t x, uint32_t y, std::string& out) override;

    static constexpr size_t chunk_size = 4096;  // the most base64 bytes a chunk may carry

    // Ends a transmission cut short and deletes the image; safe to write at any time, from a
    // signal handler too.
    static constexpr std::string_view teardown =
        "\033\\"                      // ST: ends an unfinished graphics command
        "\033_Ga=d,d=I,i=1,q=2\033\\";  // delete image 1 and its placements, quietly
};

}  // namespace korvane
