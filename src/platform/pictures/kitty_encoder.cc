#include "platform/pictures/kitty_encoder.hh"

#include <glib.h>

#include "base/console_sink.hh"
#include "files/png_encoder.hh"

namespace korvane {

namespace {

// The PNG of the picture in chunks of base64, the first after the command's own keys.
void send_png(const IndexedImage& picture, const std::string& first_keys, std::string& out)
{
    const std::vector<uint8_t> png = encode_indexed_png(picture);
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
    send_png(picture, "a=T,f=100,i=1,p=1,q=2,C=1", out);  // PNG as image 1, placement 1, quiet, cursor kept
}

void KittyEncoder::encode_part(const IndexedImage& part, int x, int y, std::string& out)
{
    // Frame 1, the image itself, edited at x, y: its pixels replaced (X=1), not blended.
    send_png(part, format_text("a=f,f=100,i=1,r=1,x=%d,y=%d,X=1,q=2", x, y), out);
}

}  // namespace korvane
