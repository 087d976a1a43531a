#pragma once

#include "core/outlets.h"
#include "staging/staging_database.h"
#include "staging/table_cursor.h"

namespace tarvelin {

// The texts and steps the dialog and the command-line tool share around the jobs, so both say
// and do the same.

// Shown when the staging database is not in the current folder.
inline constexpr const char* kMissingStoreMessage =
    "文件丢失！，请把GpsData.mdb文件复制到当前路径下，否则无法运行！";

// Opens `cursor` on the whole of DemoTable as a front end starts, so a store that cannot be read
// is reported before any job. A failure is shown and the front end goes on.
void OpenStagingCursor(staging::StagingDatabase& database, staging::TableCursor& cursor,
                       Outlets& outlets);

// The messages after a job that succeeded.
void ShowPackagingDone(Outlets& outlets);
void ShowEarthDone(Outlets& outlets);

}  // namespace tarvelin
