// A geodata module that the loader must refuse: built once with another version string and
// once with another size of the offer, as a module of another build of the program would be.
#include "core/version.h"
#include "geodata/geodata_module.h"

namespace {

// The offer's functions stay null: the loader must refuse the module before any is called.
tarvelin::geodata::GeodataModule StandInOffer() {
    tarvelin::geodata::GeodataModule offer{};
    offer.version = STAND_IN_VERSION;
    offer.size = sizeof(tarvelin::geodata::GeodataModule) + STAND_IN_EXTRA_SIZE;
    return offer;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const tarvelin::geodata::GeodataModule*
tarvelin_geodata_module() {
    static const tarvelin::geodata::GeodataModule module = StandInOffer();
    return &module;
}
