/*
 * Makes a data package and its companion file from a point list, by way of the staging database.
 * The date is parsed and kept while the command line is read. Run then checks both output paths
 * before RunJob supplies the points and the outlets to the packaging step.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/messages.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "cli/store_command.h"
#include "device/companion.h"
#include "io/output_place.h"
#include "jobs/front_end_steps.h"

namespace tarvelin::cli {

namespace {

// YYYYMMDD naming a day that exists; nullopt otherwise.
std::optional<PackageDate> ParseDate(const std::string& text) {
    // With exactly eight digits, std::stoi below can neither throw nor meet a sign or a space.
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const PackageDate date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                           std::stoi(text.substr(6, 2))};
    const std::chrono::year_month_day day{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    // ok() knows month lengths and leap years: 20240229 passes, 20230229 does not. It accepts the
    // year 0, so 00000101 needs the test of its own.
    if (date.year < 1 || !day.ok()) {
        return std::nullopt;
    }
    return date;
}

class PackageCommand : public StoreCommand {
  public:
    explicit PackageCommand(CLI::App& app);

  private:
    Status Run() override;

    std::string points_;
    std::string package_;
    std::optional<PackageDate> date_;  // nullopt: today's
};

Status PackageCommand::Run() {
    // Named the companion, the package would be refused whatever --force says.
    if (Status separate = CheckCompanion(package_); !separate) {
        return separate;
    }
    // One run writes two files, so both are checked, against the point list and the staging store
    // as inputs.
    if (Status replacing = CheckReplacing(
            {{package_, FileKind::kPackage}, {CompanionPath(package_), FileKind::kCompanion}},
            {points_, StoreFile()}, force_);
        !replacing) {
        return replacing;
    }
    // The store is opened inside the job, after the output checks, so a refused output leaves it
    // unopened.
    return RunJob(points_, package_, [this](const PointInput& points, ConsoleOutlets& outlets) {
        const Result<std::unique_ptr<staging::StagingDatabase>> database = OpenStore();
        if (!database) {
            return database.Failure();
        }
        PackagingJob job(**database, outlets);
        // The job has told of its failure through the outlets, and AlreadyShown keeps it from
        // being reported a second time.
        if (!job.Run(points, package_, date_)) {
            return AlreadyShown();
        }
        outlets.SetStatus(messages::kCompanionWrittenTo + CompanionPath(package_).string());
        return Status();
    });
}

PackageCommand::PackageCommand(CLI::App& app)
    : StoreCommand(app, "package",
                   "Make the data package of a point list through the staging database.") {
    Describe(
        "The companion file GpsData16Bit.bin goes in PACKAGE's folder (the current folder when\n"
        "PACKAGE names none), so PACKAGE itself needs another name.\n" +
            JobPointsHelp(),
        {"tarvelin-cli package points.txt dog.bin --date 20240229",
         "tarvelin-cli package cameras.gpkg dog.bin --layer cameras --where \"live = 1\""});
    Options()
        .add_option("POINTS", points_, "the point list (comma-separated text) or a GIS file")
        ->required();
    Options().add_option("PACKAGE", package_, "the main package file to write")->required();
    // The check keeps the date it read, so the text is parsed once.
    Options()
        .add_option("--date", "the header date, YYYYMMDD (default: today)")
        ->type_name("TEXT")
        ->check(CLI::Validator(
            [this](const std::string& text) {
                // CLI11 takes an empty string as "valid" and other text as the error. A bad date
                // clears date_ but also fails the parse, so in Run nullopt means only that --date
                // was not given.
                date_ = ParseDate(text);
                return date_ ? std::string()
                             : messages::kNotACalendarDate + text + messages::kDateExpected;
            },
            "YYYYMMDD"));
    AddStoreOption();
    AddSourceOptions(Options(), source_);
    AddForceFlag(Options(), force_);
}

}  // namespace

// The date check captures the object's address, so the object must not move or go away before
// parsing is done; the unique_ptr keeps it in place.
std::unique_ptr<Command> MakePackageCommand(CLI::App& app) {
    return std::make_unique<PackageCommand>(app);
}

}  // namespace tarvelin::cli
