#include "platform/pictures/kitty_encoder.hh"

#include <glib.h>

#include "files/png_encoder.hh"

namespace korvane {

void KittyEncoder::encode(const IndexedImage& picture, std::string& out)
{
    const std::vector<uint8_t> png = encode_indexed_png(picture);
    if (png.empty())
        return;
    gchar* encoded = g_base64_encode(png.data(), png.size());
    const std::string_view base64(encoded);
    for (size_t at = 0; at < base64.size(); at += chunk_size) {
        if (at == 0)
            out += "\033_Ga=T,f=100,i=1,p=1,q=2,C=1,";  // PNG as image 1, placement 1, quiet, cursor kept
        else
            out += "\033_G";  // the next chunk of the same image
        const bool last = at + chunk_size >= base64.size();
        out += last ? "m=0;" : "m=1;";  // whether more chunks follow
        out += base64.substr(at, chunk_size);
        out += "\033\\";  // ST: ends the chunk
    }
    g_free(encoded);
}

}  // namespace korvane
