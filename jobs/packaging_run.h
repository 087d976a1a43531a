#pragma once

#include <filesystem>
#include <optional>

#include "core/outlets.h"
#include "device/record_layout.h"
#include "point_list/point_source.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"
#include "staging/table_cursor.h"

namespace tarvelin {

// Shows the error's text with the application's title as caption.
void ReportComError(const staging::StagingError& error, Outlets& outlets);

// Import, export and purge, as one transaction of the staging store. The headers carry `date`,
// or without one the local date at the start of the export. False, with the reasons
// already shown, when any database error was reported or a file could not be read or written;
// then no package is put in place and DemoTable is as it was before the run.
[[nodiscard]] bool RunPackaging(staging::StagingDatabase& database, staging::TableCursor& cursor,
                                Outlets& outlets, const PointInput& points,
                                const std::filesystem::path& packagePath,
                                const std::optional<PackageDate>& date = std::nullopt);

}  // namespace tarvelin
