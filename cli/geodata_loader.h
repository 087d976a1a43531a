#pragma once

#include <string>

#include "geodata/geodata_module.h"

namespace tarvelin::cli {

// The geodata module installed beside the tool, loaded on first use and kept for the life of
// the process. Null, with `error` naming the file and the loader's reason, when it cannot be
// loaded.
const geodata::GeodataModule* LoadGeodataModule(std::string& error);

}  // namespace tarvelin::cli
