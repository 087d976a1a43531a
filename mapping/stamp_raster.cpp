/*
 * Renders a small shape once through cairo into a table of coverage bytes, blends that table many
 * times into an ARGB buffer with integer arithmetic, and hands the buffer back to cairo as one
 * image. Stamp writes to the pixels without cairo knowing, so the constructor flushes the surface
 * before taking its pixel pointer and Paint marks it dirty before cairo reads it. Status has to be
 * success before Stamp is called, since the pixel pointer is null otherwise.
 */
#include "mapping/stamp_raster.h"

#include <algorithm>
#include <cmath>

namespace tarvelin {

namespace {

// Premultiplied ARGB pixels: `colour` over what is there at `opacity` (0..255).
inline void Blend(std::uint32_t& pixel, std::uint32_t colour, unsigned opacity) {
    if (opacity >= 255) {
        pixel = colour;
        return;
    }
    const unsigned keep = 255 - opacity;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The two weights sum to 255, so no channel can spill into the next. Channel 200 at
        // opacity 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
        const unsigned over = (colour >> shift & 0xFF) * opacity;
        const unsigned under = (pixel >> shift & 0xFF) * keep;
        out |= ((over + under + 127) / 255) << shift;
    }
    pixel = out;
}

}  // namespace

Mask MakeMask(int side, const std::function<void(cairo_t* context, double centre)>& draw) {
    Mask mask;
    mask.side = side;
    mask.coverage.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, side, side));
    // Coverage is already sized and zeroed here, so stamping this mask changes no pixel.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return mask;  // an empty mask: the raster itself could not be made either
    }
    {
        // The context ends with this block, before the pixels are read.
        CairoContext context(cairo_create(surface.get()));
        cairo_set_source_rgba(context.get(), 0, 0, 0, 1);
        draw(context.get(), side / 2.0);
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int row = 0; row < side; ++row) {
        // Cairo may pad its rows to a longer stride; copying row by row packs them to exactly
        // `side` bytes, as Stamp indexes them.
        std::copy_n(data + std::ptrdiff_t{row} * stride, side,
                    mask.coverage.begin() + std::ptrdiff_t{row} * side);
    }
    return mask;
}

double DeviceScale(cairo_t* context) {
    // The length of a transformed unit vector gives the scale even when the context is rotated.
    double x = 1;
    double y = 0;
    cairo_user_to_device_distance(context, &x, &y);
    return std::max(1.0, std::hypot(x, y));
}

StampRaster::StampRaster(const PointsBox& box, double scale)
    : box_(box),
      scale_(scale),
      width_(static_cast<int>(std::ceil(box.width * scale))),
      height_(static_cast<int>(std::ceil(box.height * scale))),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)) {
    if (Status() == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface_.get());
        pixels_ = cairo_image_surface_get_data(surface_.get());
        stride_ = cairo_image_surface_get_stride(surface_.get());
    }
}

void StampRaster::Stamp(const Mask& mask, double x, double y, const Rgb& colour, double opacity) {
    // The mask's left pixel, half a side before the centre: x 20 units into the box at scale 2
    // with side 8 gives 40 - 4 = 36.
    const auto left = static_cast<int>(std::lround((x - box_.left) * scale_ - mask.side / 2.0));
    const auto top = static_cast<int>(std::lround((y - box_.top) * scale_ - mask.side / 2.0));
    const auto alpha = static_cast<unsigned>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    const std::uint32_t argb = 0xFF000000u | std::uint32_t{colour.red} << 16 |
                               std::uint32_t{colour.green} << 8 | colour.blue;
    // Clips the mask to the raster: with top -3 the first row is 3. A mask wholly outside leaves
    // an empty range.
    const int firstRow = std::max(0, -top);
    const int lastRow = std::min(mask.side, height_ - top);
    const int firstColumn = std::max(0, -left);
    const int lastColumn = std::min(mask.side, width_ - left);
    for (int row = firstRow; row < lastRow; ++row) {
        auto* line =
            reinterpret_cast<std::uint32_t*>(pixels_ + std::ptrdiff_t{top + row} * stride_);
        const std::uint8_t* coverage = &mask.coverage[std::size_t(row * mask.side)];
        for (int column = firstColumn; column < lastColumn; ++column) {
            if (coverage[column] != 0) {
                Blend(line[left + column], argb, (coverage[column] * alpha + 127) / 255);
            }
        }
    }
}

void StampRaster::Paint(cairo_t* context) {
    cairo_surface_mark_dirty(surface_.get());
    cairo_save(context);
    cairo_translate(context, box_.left, box_.top);
    cairo_scale(context, 1 / scale_, 1 / scale_);
    cairo_set_source_surface(context, surface_.get(), 0, 0);
    // The filter belongs to the pattern, so it is set after the source.
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_NEAREST);
    cairo_paint(context);
    cairo_restore(context);
}

}  // namespace tarvelin
