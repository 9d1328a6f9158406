#include "platform/pictures/kitty_encoder.hh"

#include <glib.h>

#include "base/console_sink.hh"
#include "files/png_encoder.hh"

namespace korvane {

namespace {

// A PNG in chunks of base64, the first after the command's own keys.
void send_png(const std::vector<uint8_t>& png, const std::string& first_keys, std::string& out)
{
    if (png.empty())
        return;
    gchar* encoded = g_base64_encode(png.data(), png.size());
    const std::string_view base64(encoded);
    for (size_t at = 0; at < base64.size(); at += KittyEncoder::chunk_size) {
        if (at == 0)
            out += "\033_G" + first_keys + ",";
        else
            out += "\033_G";  // the next chunk of the same image
        const bool last = at + KittyEncoder::chunk_size >= base64.size();
        out += last ? "m=0;" : "m=1;";  // whether more chunks follow
        out += base64.substr(at, KittyEncoder::chunk_size);
        out += "\033\\";  // ST: ends the chunk
    }
    g_free(encoded);
}

}  // namespace

void KittyEncoder::encode(const IndexedImage& picture, std::string& out)
{
    send_png(encode_indexed_png(picture), "a=T,f=100,i=1,p=1,q=2,C=1", out);  // PNG as image 1, placement 1, quiet, cursor kept
}

void KittyEncoder::encode_part(const IndexedImage& part, uint32_t x, uint32_t y, std::string& out)
{
    // A terminal may take an edit sent in chunks for the whole image, stretching it over the
    // picture: a part whose PNG needs more than one chunk goes as halves, each edited alone.
    const std::vector<uint8_t> png = encode_indexed_png(part);
    const size_t base64_size = (png.size() + 2) / 3 * 4;
    if (base64_size <= chunk_size || part.size == PixelSize{1, 1}) {
        // Frame 1, the image itself, edited at x, y: its pixels replaced (X=1), not blended.
        send_png(png, format_text("a=f,f=100,i=1,r=1,x=%u,y=%u,X=1,q=2", x, y), out);
        return;
    }
    const PixelSize size = part.size;
    if (size.height > 1) {
        const uint32_t top = size.height / 2;
        const size_t split = PixelSize{size.width, top}.area();
        encode_part({{size.width, top}, part.pixels.first(split), part.palette}, x, y, out);
        encode_part({{size.width, size.height - top}, part.pixels.subspan(split), part.palette}, x, y + top, out);
        return;
    }
    const uint32_t left = size.width / 2;
    encode_part({{left, 1}, part.pixels.first(left), part.palette}, x, y, out);
    encode_part({{size.width - left, 1}, part.pixels.subspan(left), part.palette}, x + left, y, out);
}

}  // namespace korvane
