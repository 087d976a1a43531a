/*
 * Turns a map into a PNG, SVG or PDF file. The format picks a cairo surface, the map is drawn on
 * it in pixels whatever the format, and the bytes go to an OutputFile that is committed as the
 * very last step. An early return on failure therefore skips the commit.
 */
#include "mapping/map_file.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cctype>

#include "io/output_file.h"
#include "mapping/cairo_handles.h"
#include "mapping/png_file.h"

namespace tarvelin {

namespace {

// OutputFile latches the first write error and Commit() reports it, so the stream itself
// never fails.
cairo_status_t WriteToOutput(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<OutputFile*>(closure)->Write(data, length);
    return CAIRO_STATUS_SUCCESS;
}

// A PDF page is measured in points; the map is drawn in pixels of 1/96 inch, as CSS and
// viewers take them.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// The vector surfaces keep a pointer to `output` and write to it as they go, so it must outlive
// them. The image surface for PNG holds its pixels in memory and never touches `output`. A PDF
// page for 960 pixels is 720 points wide.
CairoSurface CreateSurface(PictureFormat format, OutputFile& output, int width, int height) {
    switch (format) {
        case PictureFormat::kSvg: {
            CairoSurface surface(
                cairo_svg_surface_create_for_stream(WriteToOutput, &output, width, height));
            cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
            return surface;
        }
        case PictureFormat::kPdf:
            return CairoSurface(cairo_pdf_surface_create_for_stream(
                WriteToOutput, &output, width * kPointsPerPixel, height * kPointsPerPixel));
        case PictureFormat::kPng:
            break;
    }
    return CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
}

Status CairoFailure(const std::filesystem::path& target, cairo_status_t status) {
    return Status::Error("Cannot draw \"" + target.string() +
                         "\": " + cairo_status_to_string(status));
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") {
        return PictureFormat::kPng;
    }
    if (extension == ".svg") {
        return PictureFormat::kSvg;
    }
    if (extension == ".pdf") {
        return PictureFormat::kPdf;
    }
    return std::nullopt;
}

Status WriteMapPicture(const std::filesystem::path& target, PictureFormat format, int width,
                       int height, MapSource& source, const MapOptions& options) {
    // Declared before the surface so that it is destroyed after it: a vector surface may still
    // write here while it is being closed.
    OutputFile output;
    if (Status opened = output.Open(target); !opened) {
        return opened;
    }
    CairoSurface surface = CreateSurface(format, output, width, height);
    if (const auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        return CairoFailure(target, status);
    }
    {
        // The block ends the context's life before the surface is encoded or finished.
        CairoContext context(cairo_create(surface.get()));
        if (format == PictureFormat::kPdf) {
            // Lets the drawing keep to pixels on a page sized in points: 100 pixels become 75
            // points.
            cairo_scale(context.get(), kPointsPerPixel, kPointsPerPixel);
        }
        if (const Result<DrawnMap> drawn = DrawMap(context.get(), width, height, source, options);
            !drawn) {
            return drawn.Failure();
        }
    }
    if (format == PictureFormat::kPng) {
        // Has to come before the finish below, after which cairo no longer gives access to the
        // surface's content.
        if (Status written = WritePng(surface.get(), output); !written) {
            return Status::Error("Cannot draw \"" + target.string() + "\": " + written.Message());
        }
    }
    // A vector surface writes its last bytes when it is finished.
    cairo_surface_finish(surface.get());
    // cairo_surface_finish returns nothing; an error stays in the surface and has to be asked for
    // before the commit.
    if (const auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        return CairoFailure(target, status);
    }
    return output.Commit();
}

}  // namespace tarvelin
