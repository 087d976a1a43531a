/*
 * Turns the bytes of an encoded tile into premultiplied 32-bit pixels. DecodeTile checks the
 * encoded size, picks the decoder by the leading bytes and hands over to libpng's simplified
 * interface or to libjpeg. Both paths read the dimensions from the header and check them before
 * making room for pixels, so a small file cannot claim a huge image. Both then pass their 8-bit
 * samples through Premultiplied.
 */
#include "tiles/tile_image.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace tarvelin::tiles {

namespace {

// Adding 127 before dividing by 255 rounds to the nearest: 201 at alpha 128 is 25728, which gives
// 101 where plain division gives 100. At alpha 255 a value comes out unchanged.
std::uint32_t Premultiplied(unsigned red, unsigned green, unsigned blue, unsigned alpha) {
    const auto scaled = [alpha](unsigned value) { return (value * alpha + 127) / 255; };
    return std::uint32_t{alpha} << 24 | scaled(red) << 16 | scaled(green) << 8 | scaled(blue);
}

Status TooLarge(unsigned width, unsigned height) {
    return Status::Error("the tile is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, more than a tile can be");
}

bool SizeFits(unsigned width, unsigned height) {
    return width > 0 && height > 0 && width <= kLargestTileSide && height <= kLargestTileSide;
}

Result<TileImage> DecodePng(std::string_view bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return Status::Error(std::string("a broken PNG tile: ") + image.message);
    }
    // libpng frees its state itself when a read fails or finishes, so only giving up between the
    // two steps needs png_image_free.
    if (!SizeFits(image.width, image.height)) {
        png_image_free(&image);
        return TooLarge(image.width, image.height);
    }
    // libpng converts whatever the file holds, palette, grey or 16-bit, to four bytes a pixel with
    // alpha not yet multiplied in.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        return Status::Error(std::string("a broken PNG tile: ") + image.message);
    }
    TileImage tile{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    tile.pixels.resize(rgba.size() / 4);
    for (std::size_t i = 0; i < tile.pixels.size(); ++i) {
        const unsigned char* p = &rgba[i * 4];
        tile.pixels[i] = Premultiplied(p[0], p[1], p[2], p[3]);
    }
    return tile;
}

// libjpeg reports a fatal error through this, which must not return: back to the setjmp in
// DecodeJpegInto, which holds no object with a destructor between the two.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

void LeaveJpeg(j_common_ptr info) {
    // The cast from manager to JpegError holds only while manager is the first member.
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->back, 1);
}

// libjpeg goes on over a fault it can recover from (a file cut short comes out grey below the
// cut) and would print a warning to stderr: such a tile is a broken one.
void NoteJpegMessage(j_common_ptr info, int level) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    // libjpeg gives warnings a negative level and trace messages 0 or more. The first warning's
    // text is kept, as later ones tend to follow from it.
    if (level < 0 && !error->warned) {
        error->warned = true;
        info->err->format_message(info, error->message);
    }
}

// 0: decoded; 1: broken (error->message says why); 2: too large. `rows` is sized from the
// header before any row is read.
int DecodeJpegInto(std::string_view bytes, JpegError* error, std::vector<unsigned char>* rows,
                   unsigned* width, unsigned* height) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&error->manager);
    error->manager.error_exit = LeaveJpeg;
    error->manager.emit_message = NoteJpegMessage;
    // setjmp returns 0 when called and 1 when LeaveJpeg jumps back, from any libjpeg call below.
    // It must therefore come before the first of them.
    if (setjmp(error->back) != 0) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    *width = info.image_width;
    *height = info.image_height;
    if (!SizeFits(*width, *height)) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    // Grey and YCbCr images come out as three bytes a pixel, which the row size below counts on. A
    // colour space libjpeg cannot convert ends in LeaveJpeg.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    rows->resize(std::size_t{*width} * *height * 3);
    while (info.output_scanline < info.output_height) {
        // output_scanline moves on as rows are read: in a tile 256 wide, row 2 starts at byte 2 *
        // 256 * 3 = 1536.
        JSAMPROW row = rows->data() + std::size_t{info.output_scanline} * *width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Known only now, as a warning may come as late as the last rows.
    return error->warned ? 1 : 0;
}

Result<TileImage> DecodeJpeg(std::string_view bytes) {
    JpegError error{};
    std::vector<unsigned char> rgb;
    unsigned width = 0;
    unsigned height = 0;
    const int decoded = DecodeJpegInto(bytes, &error, &rgb, &width, &height);
    if (decoded == 1) {
        return Status::Error(std::string("a broken JPEG tile: ") + error.message);
    }
    if (decoded == 2) {
        return TooLarge(width, height);
    }
    TileImage tile{static_cast<int>(width), static_cast<int>(height), {}};
    tile.pixels.resize(rgb.size() / 3);
    for (std::size_t i = 0; i < tile.pixels.size(); ++i) {
        // JPEG has no alpha, so the pixels are opaque.
        tile.pixels[i] = Premultiplied(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255);
    }
    return tile;
}

bool BeginsWith(std::string_view bytes, std::string_view magic) {
    return bytes.substr(0, magic.size()) == magic;
}

}  // namespace

std::string TooManyTileBytes() {
    return "the tile takes more than " + std::to_string(kLargestTileBytes >> 20) + " MB";
}

Result<TileImage> DecodeTile(std::string_view bytes) {
    if (bytes.size() > kLargestTileBytes) {
        return Status::Error(TooManyTileBytes());
    }
    if (BeginsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        return DecodePng(bytes);
    }
    if (BeginsWith(bytes, "\xff\xd8\xff")) {
        return DecodeJpeg(bytes);
    }
    return Status::Error("the tile is neither a PNG nor a JPEG image");
}

}  // namespace tarvelin::tiles
