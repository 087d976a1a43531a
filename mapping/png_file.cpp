/*
 * Encodes a cairo image as an 8-bit RGB PNG through libpng, with the bytes going to an OutputFile.
 * WritePng owns the libpng structs, the row buffer and the error text, while Encode makes the
 * calls that write the image. A libpng error there runs Fail, which stores the message and jumps
 * back into Encode; that returns false, and WritePng frees the structs and reports the message.
 */
#include "mapping/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvelin {

namespace {

constexpr int kCompressionLevel = 3;

// libpng reports a fatal error through this, which must not return: back to the setjmp in
// Encode, which holds no object with a destructor between the two.
struct PngError {
    char message[200];
};

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    // WritePng zeroes the struct and the copy stops at 199 bytes, so the last byte stays a
    // terminator however long the message is.
    std::strncpy(error->message, message, sizeof error->message - 1);
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    static_cast<OutputFile*>(png_get_io_ptr(png))->Write(data, length);
}

// Given no flush function, libpng would fall back to its own, which takes the io pointer for a
// FILE.
void Flush(png_structp) {}

bool Encode(png_structp png, png_infop info, cairo_surface_t* image, unsigned char* row) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const auto* pixels =
            reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
        for (int x = 0; x < width; ++x) {
            // A pixel is a native 32-bit value with red in bits 16 to 23, so the shifts work in
            // either byte order: 0x00123456 gives 0x12, 0x34, 0x56.
            row[3 * x] = static_cast<unsigned char>(pixels[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(pixels[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(pixels[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

Status WritePng(cairo_surface_t* image, OutputFile& output) {
    // Pending drawing must reach the pixels before Encode reads them directly.
    cairo_surface_flush(image);
    PngError error{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, Fail, Ignore);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Covers a failure of either create call; destroying a null png does nothing.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return Status::Error("out of memory");
    }
    png_set_write_fn(png, &output, WriteData, Flush);
    std::vector<unsigned char> row(static_cast<std::size_t>(cairo_image_surface_get_width(image)) *
                                   3);
    const bool encoded = Encode(png, info, image, row.data());
    png_destroy_write_struct(&png, &info);
    return encoded ? Status() : Status::Error(error.message);
}

}  // namespace tarvelin
