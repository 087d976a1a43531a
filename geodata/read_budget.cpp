#include "geodata/read_budget.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>

#include "core/ascii.h"
#include "core/number_text.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMb = 1024 * 1024;

// Measured with GDAL 3.6 (peak resident memory less the program's own): LIBKML some 600
// bytes a placemark and 6.6 a byte of text (200 000 named placemarks of a point each in 99 MB
// took 776 MB, 300 000 bare ones in 23 MB 330 MB); GeoJSON 24 a byte for one large feature;
// GPX 1.3 a byte for one long track.
constexpr std::uint64_t kKmlPlacemarkAppetite = 640;
constexpr std::uint64_t kKmlAppetite = 7;
constexpr std::uint64_t kWholeJsonAppetite = 25;
constexpr double kGpxAppetite = 1.5;

// A feature collection is read a feature at a time; any other GeoJSON is parsed whole. GDAL
// tells them apart by the text's start too.
bool IsFeatureCollection(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string start(4096, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    return start.find("FeatureCollection") != std::string::npos;
}

// How often `word` occurs in the file, read a block at a time.
std::uint64_t Occurrences(const fs::path& path, std::string_view word) {
    std::ifstream in(path, std::ios::binary);
    std::string block(std::size_t{1} << 20, '\0');
    std::string carried;  // the block's last bytes, where a word may begin
    std::uint64_t count = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::string text = carried + block.substr(0, static_cast<std::size_t>(in.gcount()));
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + word.size())) {
            ++count;
        }
        const std::size_t keep = std::min(text.size(), word.size() - 1);
        carried = text.substr(text.size() - keep);
    }
    return count;
}

// The sizes a zip's entries of KML text declare, uncompressed.
std::uint64_t DeclaredKmlSize(const fs::path& archive) {
    const std::string root = "/vsizip/{" + archive.string() + "}";
    const CPLStringList entries(VSIReadDirRecursive(root.c_str()));
    std::uint64_t total = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const std::string_view name = entries[i];
        VSIStatBufL info;
        if (name.size() >= 4 && EqualIgnoringAsciiCase(name.substr(name.size() - 4), ".kml") &&
            VSIStatL((root + "/" + entries[i]).c_str(), &info) == 0) {
            total += static_cast<std::uint64_t>(info.st_size);
        }
    }
    return total;
}

bool IsZip(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    return in.gcount() == 4 && std::string_view(magic, 4) == std::string_view("PK\3\4", 4);
}

// About how many bytes `driver` takes for `path` beyond the program's own.
std::uint64_t Appetite(const fs::path& path, const char* driver, std::uint64_t size) {
    if (EQUAL(driver, "LIBKML") || EQUAL(driver, "KML")) {
        // The archive is read whole before its text is unpacked; its placemarks are not
        // counted, the text's share standing for them.
        if (IsZip(path)) {
            return size + (kKmlAppetite + 1) * DeclaredKmlSize(path);
        }
        return kKmlAppetite * size + kKmlPlacemarkAppetite * Occurrences(path, "<Placemark");
    }
    if (EQUAL(driver, "GeoJSON")) {
        return IsFeatureCollection(path) ? 0 : kWholeJsonAppetite * size;
    }
    if (EQUAL(driver, "GPX")) {
        return static_cast<std::uint64_t>(kGpxAppetite * static_cast<double>(size));
    }
    return 0;
}

std::uint64_t ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    unsigned long long resident = 0;
    const bool read = statm != nullptr && std::fscanf(statm, "%llu %llu", &pages, &resident) == 2;
    if (statm != nullptr) {
        std::fclose(statm);
    }
    return read ? resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace

std::string OverBudget(std::uint64_t neededBytes, std::uint64_t budgetMb) {
    return "needs about " + DecimalText((neededBytes + kMb - 1) / kMb) +
           " MB to read; the budget is " + DecimalText(budgetMb) + " MB (--max-memory)";
}

Status CheckReadAppetite(const fs::path& absolute, const fs::path& shown, const char* driver,
                         std::uint64_t budgetMb) {
    std::error_code failure;
    const std::uintmax_t size = fs::file_size(absolute, failure);
    if (failure) {
        return {};  // a folder (of shapefiles) is read a feature at a time
    }
    const std::uint64_t needed = Appetite(absolute, driver, size);
    if (needed > budgetMb * kMb) {
        return Status::Error(PathError("Cannot read", shown, OverBudget(needed, budgetMb)));
    }
    return {};
}

MemoryWatch::MemoryWatch(std::uint64_t budgetMb) : start_(ResidentBytes()), budget_(budgetMb) {}

bool MemoryWatch::Exceeded() {
    if (++calls_ % 4096 == 0) {
        const std::uint64_t now = ResidentBytes();
        taken_ = now > start_ ? now - start_ : 0;
    }
    return taken_ > budget_ * kMb;
}

}  // namespace tarvelin::geodata
