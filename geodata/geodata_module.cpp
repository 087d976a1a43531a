/*
 * Hands out one static table of the program version, the struct's size and the function pointers,
 * whose order must match the fields of GeodataModule.
 */
#include "geodata/geodata_module.h"

#include "core/version.h"

extern "C" __attribute__((visibility("default"))) const tarvelin::geodata::GeodataModule*
tarvelin_geodata_module() {
    static const tarvelin::geodata::GeodataModule module = {
        tarvelin::kVersion,
        sizeof(tarvelin::geodata::GeodataModule),
        &tarvelin::geodata::CheckExport,
        &tarvelin::geodata::ExportFeatures,
        &tarvelin::geodata::InspectExistingOutput,
        &tarvelin::geodata::PreparePolygonAreas,
    };
    return &module;
}
