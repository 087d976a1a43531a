#include "jobs/packaging_run.h"

#include "core/decimal_value.h"
#include "core/progress.h"
#include "core/quoted_text.h"
#include "core/status.h"
#include "device/companion.h"
#include "device/companion_owner.h"
#include "device/package_encoder.h"
#include "jobs/import_rows.h"
#include "jobs/messages.h"
#include "point_list/point_source.h"

namespace tarvelin {

namespace {

// One packaging run. Each phase reports its own errors as it meets them and goes on where it
// can, so one run names every faulty row; the run only remembers that something was reported,
// so that nothing of a faulty run is kept. A phase returns false when the run cannot sensibly
// go on at all.
class PackagingRun {
  public:
    PackagingRun(staging::StagingDatabase& database, staging::TableCursor& cursor, Outlets& outlets)
        : database_(database), cursor_(cursor), outlets_(outlets) {}

    ~PackagingRun() {
        // Whatever the way out, the estimate starts from zero next time and a run that did not
        // commit leaves the store as it found it.
        ProgressEstimate::Shared().Finish();
        database_.Rollback();
    }

    bool Run(const PointInput& points, const std::filesystem::path& packagePath,
             const std::optional<PackageDate>& date) {
        // Refused before the import, whose work would be lost.
        PackageWriter writer;
        if (Status free = writer.Check(packagePath, {points.Path(), database_.File()}); !free) {
            ShowFailure(outlets_, free);
            return false;
        }
        // Found before anything is written: the companion there now is the one to be replaced.
        const std::optional<std::filesystem::path> otherOwner = OtherOwnerOfCompanion(packagePath);
        PointListFile reader;
        if (Status opened = points.Open(reader); !opened) {
            ShowFailure(outlets_, opened);
            return false;
        }
        try {
            database_.Begin();
        } catch (const staging::StagingError& e) {
            ReportComError(e, outlets_);
            return false;
        }
        std::optional<PackageEncoder> encoder;  // declared after the writer it works on
        if (!ImportPoints(reader) || !ExportPackage(date, writer, encoder) || !PurgeStaging()) {
            encoder.reset();
            writer.Abandon();
            return false;
        }
        // The package is complete on disk before the store commits, and put in place only
        // after it has: a failure on either side leaves both as they were.
        const Status finished = encoder->Wait();
        if (reported_) {
            writer.Abandon();
            return false;
        }
        if (!finished) {
            ShowFailure(outlets_, finished);
            return false;
        }
        try {
            database_.Commit();
        } catch (const staging::StagingError& e) {
            ReportComError(e, outlets_);
            writer.Abandon();
            return false;
        }
        if (Status placed = writer.Place(); !placed) {
            ShowFailure(outlets_, placed);
            return false;
        }
        if (!pointRead_) {
            messages::ShowNoPointRead(points, outlets_);
        }
        if (otherOwner) {
            outlets_.ShowMessage(
                messages::kReplacedCompanionBefore +
                    QuotedText(CompanionPath(packagePath).string(), ForeignBytes::kEscaped) +
                    messages::kReplacedCompanionOf +
                    QuotedText(otherOwner->string(), ForeignBytes::kEscaped) +
                    messages::kReplacedCompanionAfter,
                MessageKind::kWarning);
        }
        return true;
    }

  private:
    // False when the run cannot go on: the error cost the transaction (SQLite rolled it back on
    // its own, so any later write would be committed at once and outlive the run), or it
    // concerns the whole store, where every further row would fail with a message of its own.
    bool Report(const staging::StagingError& e) {
        ReportComError(e, outlets_);
        reported_ = true;
        return database_.InTransaction() && e.ConcernsOneRow();
    }

    bool OpenWholeTable() {
        try {
            cursor_.Open(database_, staging::kSelectAll);
        } catch (const staging::StagingError& e) {
            return Report(e);
        }
        return true;
    }

    bool ImportPoints(PointListFile& reader) {
        ProgressEstimate::Shared().Begin(reader.Length());
        outlets_.SetStatus(Text(JobText::kImportStarts));
        if (!OpenWholeTable()) {
            return false;
        }
        ImportStream rows(reader);
        while (const ImportBlock* block = rows.Next()) {
            pointRead_ = pointRead_ || block->rows.Rows() > 0;
            if (!SendBlock(*block)) {
                rows.Stop();
                return false;
            }
        }
        if (!reader.ReadStatus()) {
            ShowFailure(outlets_, reader.ReadStatus());
            return false;
        }
        return true;
    }

    // Sends the block's rows, and shows its progress steps and its rows' failures in the order
    // they would come if every row were sent alone: a failure after the steps of the lines up
    // to its own.
    bool SendBlock(const ImportBlock& block) {
        std::size_t shown = 0;
        const auto showSteps = [&](std::size_t rows) {
            for (; shown < block.steps.size() && block.steps[shown].rowsBefore <= rows; ++shown) {
                outlets_.SetProgress(block.steps[shown].position);
            }
        };
        block.rows.Views(values_);
        if (!cursor_.AddRows(values_.data(), block.rows.Rows(),
                             [&](std::size_t row, const staging::StagingError& e) {
                                 showSteps(row);
                                 return Report(e);
                             })) {
            return false;
        }
        showSteps(block.rows.Rows());
        return true;
    }

    // Leaves the encoder finishing the package while the purge runs.
    bool ExportPackage(const std::optional<PackageDate>& date, PackageWriter& writer,
                       std::optional<PackageEncoder>& encoder) {
        const PackageDate headerDate = date ? *date : Today();
        if (Status opened = writer.Open(); !opened) {
            ShowFailure(outlets_, opened);
            return false;
        }
        outlets_.SetStatus(Text(JobText::kExportStarts));
        writer.WriteHeaders(headerDate);
        encoder.emplace(writer);
        try {
            cursor_.Open(database_, staging::SelectByLatitude(database_, DecimalKey));
            if (!cursor_.BOF()) {
                cursor_.MoveFirst();
            }
            while (!cursor_.Eof()) {
                encoder->Add(cursor_.CollectRow());
                cursor_.MoveNext();
            }
        } catch (const staging::StagingError& e) {
            if (!Report(e)) {
                return false;
            }
        }
        encoder->Finish();
        outlets_.SetProgress(100);
        ProgressEstimate::Shared().Finish();
        return true;
    }

    bool PurgeStaging() {
        outlets_.SetStatus(Text(JobText::kPurgeStarts));
        if (!OpenWholeTable()) {
            return false;
        }
        try {
            if (cursor_.BOF()) {
                outlets_.ShowMessage(Text(JobText::kNothingToDelete), MessageKind::kNotice);
                return true;
            }
            cursor_.MoveFirst();
            cursor_.Close();
            cursor_.Open(database_, staging::kDeleteAll);
        } catch (const staging::StagingError& e) {
            return Report(e);
        }
        return true;
    }

    staging::StagingDatabase& database_;
    staging::TableCursor& cursor_;
    Outlets& outlets_;
    bool reported_ = false;
    bool pointRead_ = false;                // every point gives a row
    std::vector<std::string_view> values_;  // of the block being sent
};

}  // namespace

void ReportComError(const staging::StagingError& error, Outlets& outlets) {
    outlets.ShowMessage(error.what(), MessageKind::kError);
}

bool RunPackaging(staging::StagingDatabase& database, staging::TableCursor& cursor,
                  Outlets& outlets, const PointInput& points,
                  const std::filesystem::path& packagePath,
                  const std::optional<PackageDate>& date) {
    return PackagingRun(database, cursor, outlets).Run(points, packagePath, date);
}

}  // namespace tarvelin
