#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "device/companion.h"
#include "io/output_place.h"
#include "jobs/front_end_steps.h"
#include "jobs/messages.h"
#include "jobs/packaging_run.h"

namespace tarvelin::cli {

namespace {

constexpr const char* kMissingStoreHint =
    "There is no GpsData.mdb in the current folder: make one with \"tarvelin-cli init-db\" or "
    "name one with --db FILE.";

// YYYYMMDD naming a day that exists; nullopt otherwise.
std::optional<PackageDate> ParseDate(const std::string& text) {
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const PackageDate date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                           std::stoi(text.substr(6, 2))};
    const std::chrono::year_month_day day{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    if (date.year < 1 || !day.ok()) {
        return std::nullopt;
    }
    return date;
}

struct PackageOptions {
    std::string points;
    std::string package;
    std::string date;
    std::string database;
    bool quiet = false;
};

int Package(const PackageOptions& options) {
    ConsoleOutlets outlets(options.quiet);
    if (options.package == kStandardStreamName) {
        outlets.KeepStandardOutputForData();
    }
    const std::string file =
        options.database.empty() ? staging::kStagingFileName : options.database;
    std::unique_ptr<staging::StagingDatabase> database;
    try {
        database = std::make_unique<staging::StagingDatabase>(file);
    } catch (const staging::StagingError& e) {
        const std::string reason = "Cannot open staging database \"" + file + "\": " + e.what();
        if (options.database.empty()) {
            // The dialog's start-up text names no way out; the line after it does.
            outlets.ShowMessage(messages::kMissingStore);
            outlets.ShowMessage(std::filesystem::exists(file) ? reason : kMissingStoreHint);
        } else {
            outlets.ShowMessage(reason);
        }
        return kExitFailed;
    }
    staging::TableCursor cursor;
    OpenStagingCursor(*database, cursor, outlets);
    const std::optional<PackageDate> date =
        options.date.empty() ? std::nullopt : ParseDate(options.date);
    if (!RunPackaging(*database, cursor, outlets, options.points, options.package, date)) {
        return kExitFailed;
    }
    outlets.SetStatus("Companion file: " + CompanionPath(options.package).string());
    ShowPackagingDone(outlets);
    return outlets.Close() ? kExitOk : kExitFailed;
}

}  // namespace

void AddPackageCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "package", "Make the data package of a point list through the staging database.");
    DescribeCommand(
        *command,
        "The companion file GpsData16Bit.bin goes in PACKAGE's folder (the current folder when\n"
        "PACKAGE names none), so PACKAGE itself needs another name.",
        {"tarvelin-cli package points.txt dog.bin --date 20240229"});
    auto options = std::make_shared<PackageOptions>();
    command->add_option("POINTS", options->points, "the point list (comma-separated text)")
        ->required();
    command->add_option("PACKAGE", options->package, "the main package file to write")->required();
    command->add_option("--date", options->date, "the header date, YYYYMMDD (default: today)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return ParseDate(text) ? std::string()
                                       : "not a calendar date: " + text +
                                             " (expected YYYYMMDD, such as 20240229)";
            },
            "YYYYMMDD"));
    command->add_option("--db", options->database,
                        "the staging database (default: GpsData.mdb in the current folder)");
    AddQuietFlag(*command, options->quiet);
    command->callback([options, &exitCode] { exitCode = Package(*options); });
}

}  // namespace tarvelin::cli
