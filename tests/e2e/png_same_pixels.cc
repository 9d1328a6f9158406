// Whether two PNGs show the same picture: the same size and every pixel the same colour,
// however each is encoded.
//
//   png_same_pixels A.png B.png

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

bool read(const char* path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::printf("%s: %s\n", path, image.message);
        return false;
    }
    // Set between the two libpng calls, the format makes the second one convert to three 8-bit
    // channels, so a palette PNG and a true-colour PNG can be compared. PNG_IMAGE_SIZE depends on
    // it too, so it must come before the resize.
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        std::printf("%s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_same_pixels A.png B.png\n");
        return 2;
    }
    Picture a;
    Picture b;
    if (!read(argv[1], a) || !read(argv[2], b))
        return 1;
    // Equal sizes mean equally long rgb vectors, which the loop below needs because it indexes b
    // by the length of a.
    if (a.width != b.width || a.height != b.height) {
        std::printf("%ux%u against %ux%u\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    // A pixel adds 1 however many of its channels differ: (0,0,0) against (9,9,9) counts once.
    size_t differing = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        differing += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    std::printf("%ux%u, %zu pixels differ\n", a.width, a.height, differing);
    return differing == 0 ? 0 : 1;
}
