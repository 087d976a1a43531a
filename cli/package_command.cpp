#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/messages.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "device/companion.h"
#include "io/output_place.h"
#include "jobs/front_end_steps.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::cli {

namespace {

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
    std::optional<PackageDate> date;  // nullopt: today's
    std::string database;
    bool quiet = false;
    bool force = false;
    geodata::ImportOptions source;
};

int Package(const PackageOptions& options) {
    // Named the companion, the package would be refused whatever --force says.
    if (Status separate = CheckCompanion(options.package); !separate) {
        return Failed(separate);
    }
    const std::string file =
        options.database.empty() ? staging::kStagingFileName : options.database;
    if (Status replacing = CheckReplacing({{options.package, FileKind::kPackage},
                                           {CompanionPath(options.package), FileKind::kCompanion}},
                                          {options.points, file}, options.force);
        !replacing) {
        return Failed(replacing);
    }
    const std::optional<PointInput> input =
        ReadJobPoints(options.points, options.source, options.quiet);
    if (!input) {
        return kExitFailed;
    }
    ConsoleOutlets outlets(options.quiet);
    if (options.package == kStandardStreamName) {
        outlets.KeepStandardOutputForData();
    }
    std::unique_ptr<staging::StagingDatabase> database;
    try {
        database = std::make_unique<staging::StagingDatabase>(file);
    } catch (const staging::StagingError& e) {
        const bool missing = options.database.empty() && !std::filesystem::exists(file);
        outlets.ShowMessage(
            missing ? messages::kMissingStore
                    : std::string(messages::kCannotOpenStore) + " \"" + file + "\": " + e.what(),
            MessageKind::kError);
        return kExitFailed;
    }
    PackagingJob job(*database, outlets);
    const bool done = job.Run(*input, options.package, options.date);
    if (done) {
        outlets.SetStatus(messages::kCompanionWrittenTo + CompanionPath(options.package).string());
    }
    const bool closed = done && outlets.Close();
    WarnOfLongLine(*input);
    return closed ? kExitOk : kExitFailed;
}

}  // namespace

void AddPackageCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "package", "Make the data package of a point list through the staging database.");
    DescribeCommand(
        *command,
        "The companion file GpsData16Bit.bin goes in PACKAGE's folder (the current folder when\n"
        "PACKAGE names none), so PACKAGE itself needs another name.\n" +
            JobPointsHelp(),
        {"tarvelin-cli package points.txt dog.bin --date 20240229",
         "tarvelin-cli package cameras.gpkg dog.bin --layer cameras --where \"live = 1\""});
    auto options = std::make_shared<PackageOptions>();
    command
        ->add_option("POINTS", options->points,
                     "the point list (comma-separated text) or a GIS file")
        ->required();
    command->add_option("PACKAGE", options->package, "the main package file to write")->required();
    // The check keeps the date it read, so the text is parsed once.
    command->add_option("--date", "the header date, YYYYMMDD (default: today)")
        ->type_name("TEXT")
        ->check(CLI::Validator(
            [options](const std::string& text) {
                options->date = ParseDate(text);
                return options->date ? std::string()
                                     : messages::kNotACalendarDate + text + messages::kDateExpected;
            },
            "YYYYMMDD"));
    command->add_option("--db", options->database,
                        "the staging database (default: GpsData.mdb in the current folder)");
    AddSourceOptions(*command, options->source);
    AddForceFlag(*command, options->force);
    AddQuietFlag(*command, options->quiet);
    command->callback([options, &exitCode] { exitCode = Package(*options); });
}

}  // namespace tarvelin::cli
