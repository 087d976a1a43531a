/*
 * Builds each record in memory and hands it to the output file in one write, the header first and
 * then one line for each point, with the fields in the order given to Begin().
 */
#include "gis_writers/csv_writer.h"

#include "gis_writers/csv_field.h"
#include "gis_writers/gis_numbers.h"
#include "io/output_file.h"

namespace tarvelin {

void CsvWriter::Start() {
    std::string header = "X,Y";
    for (const FieldSpec& field : Fields()) {
        header += ',';
        AppendGisCsvField(header, field.name, false);
    }
    header += '\n';
    Out().Write(header);
}

Status CsvWriter::Write(double lon, double lat) {
    line_.clear();
    AppendCoordinatePair(line_, lon, lat, ',');
    for (std::size_t field = 0; field < Fields().size(); ++field) {
        line_ += ',';
        // An unset field still leaves its comma, so later columns stay in place: "1,2,,b" has its
        // first field unset.
        if (!ValueOf(field).set) {
            continue;
        }
        if (Fields()[field].type == FieldType::kReal) {
            AppendShortReal(line_, ValueOf(field).real);
        } else {
            AppendGisCsvField(line_, TextOf(field), true);
        }
    }
    line_ += '\n';
    Out().Write(line_);
    return {};
}

}  // namespace tarvelin
