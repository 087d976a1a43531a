// Writes an OpenStreetMap XML file as PBF, so that the tests read the same fixture in both
// formats: osm_to_pbf IN.osm OUT.osm.pbf
#include <cstdio>
#include <exception>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/io/xml_input.hpp>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: osm_to_pbf IN.osm OUT.osm.pbf\n", stderr);
        return 2;
    }
    try {
        osmium::io::Reader reader(argv[1]);
        osmium::io::Writer writer(argv[2], reader.header(), osmium::io::overwrite::allow);
        while (osmium::memory::Buffer buffer = reader.read()) {
            writer(std::move(buffer));
        }
        writer.close();
        reader.close();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "osm_to_pbf: %s\n", failure.what());
        return 1;
    }
    return 0;
}
