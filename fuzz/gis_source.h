#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace tarvelin::fuzz {

// A fuzz input as a GIS source: its first byte picks the file's extension (and with it the
// driver GDAL takes it for), the rest is the file. Written to the scratch folder, which holds
// nothing else.
std::filesystem::path WriteGisSource(const std::uint8_t* data, std::size_t size);

// The names in the scratch folder, to show that reading a source wrote nothing beside it.
std::set<std::string> ScratchListing();

}  // namespace tarvelin::fuzz
