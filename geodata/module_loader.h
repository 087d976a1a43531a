#pragma once

#include <string>

#include "geodata/geodata_module.h"

namespace tarvelin::geodata {

// The geodata module installed beside the running program, loaded on first use and kept for
// the life of the process. Null, with `error` naming the file and the reason, when it cannot be
// loaded or was built from another version of the program.
const GeodataModule* LoadGeodataModule(std::string& error);

}  // namespace tarvelin::geodata
