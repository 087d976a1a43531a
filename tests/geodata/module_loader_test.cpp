/*
 * Loads modules by path and checks both answers of LoadGeodataModuleFrom: a failure whose message
 * names the module and ends with the cause, or a module whose functions are set.
 */
#include "geodata/module_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/version.h"

namespace tarvelin::geodata {
namespace {

// Only a module of this very build may be used: C++ types cross as they are.
TEST(ModuleLoader, RefusesAModuleOfAnotherBuild) {
    // Shared by the first two cases: a module of the wrong size is reported in the same words as
    // one of the wrong version.
    const std::string another =
        "\": it belongs to another version of the program (" + std::string(kVersion) + ")";
    const struct {
        const char* module;
        std::string says;  // the end of the message
    } refused[] = {
        {TARVELIN_WRONG_VERSION_MODULE, another},
        {TARVELIN_WRONG_SIZE_MODULE, another},
        {TARVELIN_NO_ENTRY_MODULE, "undefined symbol: tarvelin_geodata_module"},
        {"/nonexistent/tarvelin-geodata.so", "No such file or directory"},
    };
    for (const auto& c : refused) {
        const Result<const GeodataModule*> loaded = LoadGeodataModuleFrom(c.module);
        // Ends the test if a module loads, since there is then no failure to take a message from.
        ASSERT_FALSE(loaded) << c.module;
        const std::string& message = loaded.Failure().Message();
        EXPECT_NE(message.find(std::string("the geodata module \"") + c.module), std::string::npos)
            << message;
        EXPECT_TRUE(message.ends_with(c.says)) << message;
    }
    // Without a module that loads, a loader that refuses everything would pass the cases above.
    const Result<const GeodataModule*> real = LoadGeodataModuleFrom(TARVELIN_REAL_MODULE);
    ASSERT_TRUE(real) << real.Failure().Message();
    EXPECT_NE((*real)->exportFeatures, nullptr);
    EXPECT_NE((*real)->preparePolygonAreas, nullptr);
}

}  // namespace
}  // namespace tarvelin::geodata
