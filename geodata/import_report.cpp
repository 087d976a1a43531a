/*
 * Puts an import's outcome into words: what was skipped, and where the points came from.
 */
#include "geodata/import_report.h"

#include <string_view>

#include "core/number_text.h"

namespace tarvelin::geodata {

// Kinds with a count of zero are left out, so with nothing skipped and no numbers the text stays
// empty.
std::string DescribeSkipped(const SkippedFeatures& skipped) {
    std::string text;
    const auto add = [&](std::uint64_t count, std::string_view one, std::string_view many) {
        if (count > 0) {
            text += text.empty() ? "" : ", ";
            text += CountText(count, one, many);
        }
    };
    add(skipped.lines, "line", "lines");
    add(skipped.polygons, "polygon", "polygons");
    add(skipped.empty, "empty geometry", "empty geometries");
    add(skipped.other, "other geometry", "other geometries");
    if (!skipped.firstNumbers.empty()) {
        text += skipped.firstNumbers.size() == 1 ? " (feature " : " (features ";
        for (std::size_t i = 0; i < skipped.firstNumbers.size(); ++i) {
            text += (i == 0 ? "" : ", ") + DecimalText(skipped.firstNumbers[i]);
        }
        // The dots tell that more features were skipped than are numbered: 7 skipped with 5
        // numbers end in ", ...)", 3 with 3 in ")".
        text += skipped.Total() > skipped.firstNumbers.size() ? ", ...)" : ")";
    }
    if (skipped.lines > 0) {
        text += "; --vertices takes the vertices of lines as points";
    }
    return text;
}

// The first case that fits wins: an extract, then a point list, then a layer on its own. A single
// layer needs no count in brackets, as the total in front already gives it.
std::string PointsReadFrom(const ImportReport& report, const std::string& source) {
    std::string words = CountText(report.points, "point") + " from ";
    if (!report.extractSummary.empty()) {
        return words + "OpenStreetMap extract \"" + source + "\"";
    }
    if (report.pointList) {
        return words + "point list \"" + source + "\"";
    }
    if (report.layers.size() == 1) {
        return words + "layer \"" + report.layers.front().name + "\"";
    }
    words += "layers ";
    for (std::size_t i = 0; i < report.layers.size(); ++i) {
        words += (i == 0 ? "\"" : ", \"") + report.layers[i].name + "\" (" +
                 DecimalText(report.layers[i].points) + ")";
    }
    return words;
}

}  // namespace tarvelin::geodata
