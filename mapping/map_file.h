#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "mapping/map_drawing.h"

namespace tarvelin {

enum class PictureFormat { kPng, kSvg, kPdf };

// By the extension, in any case: ".png", ".svg" or ".pdf".
std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path);

// Draws the map into a picture file through the jobs' output writer: the target is replaced
// only by a complete picture, and a failure leaves it as it was. Fails naming the file (or the
// source) and the reason.
Status WriteMapPicture(const std::filesystem::path& target, PictureFormat format, int width,
                       int height, MapSource& source, const MapOptions& options);

}  // namespace tarvelin
