// A geodata module that the loader must refuse: built once with another version string and
// once with another size of the offer, as a module of another build of the program would be.
#include "core/version.h"
#include "geodata/geodata_module.h"

extern "C" __attribute__((visibility("default"))) const tarvelin::geodata::GeodataModule*
tarvelin_geodata_module() {
    static const tarvelin::geodata::GeodataModule module = {
        STAND_IN_VERSION, sizeof(tarvelin::geodata::GeodataModule) + STAND_IN_EXTRA_SIZE,
        nullptr,          nullptr,
        nullptr,          nullptr,
    };
    return &module;
}
