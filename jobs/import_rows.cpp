/*
 * Turns point lines into blocks of staging rows on a reading thread and hands them to the calling
 * thread through a queue. Read fills empty blocks, Next hands out full ones, and a block goes back
 * to the queue at the following Next call, to be filled again.
 */
#include "jobs/import_rows.h"

#include "core/progress.h"

namespace tarvelin {

void ImportBlock::Clear() {
    rows.Clear();
    steps.clear();
}

void AddPointRows(const FieldViews& slots, HeadingList& headings, RowBlock& rows) {
    ExpandHeadings(slots[kMode], slots[kAngle], headings);
    for (const std::string_view heading : headings) {
        rows.AddRow({.Id = slots[kId],
                     .Latit = slots[kLatit],
                     .Lonit = slots[kLonit],
                     .Speet = slots[kSpeet],
                     .Angle = heading,
                     .Type = slots[kType]});
    }
}

bool ImportReader::Fill(ImportBlock& block) {
    block.Clear();
    auto& progress = ProgressEstimate::Shared();
    // The limits are tested before a line is read, since a line once read must go into this block;
    // its rows may overshoot them.
    while (block.rows.Rows() < kRowsPerBlock && block.rows.Bytes() < kBytesPerBlock &&
           source_.Next(line_)) {
        // Recorded before the header test, so a block of header lines holds steps but no rows;
        // Fill's result therefore looks at the steps.
        block.steps.push_back({block.rows.Rows(), progress.StepImport()});
        if (line_.IsHeader()) {
            continue;
        }
        AddPointRows(line_.slots, headings_, block.rows);
    }
    return !block.steps.empty();
}

// The source knows the stop before the thread that reads starts.
ImportStream::ImportStream(PointListFile& source)
    : source_(source),
      rows_((source.StopOn(&stop_), source)),
      queue_(kBlocksInFlight),
      thread_([this] { Read(); },
              [this] {
                  queue_.Close();
                  stop_.Raise();
              }) {}

ImportStream::~ImportStream() {
    // The reading thread has to end before the source is told to forget the stop signal.
    thread_.Stop();
    source_.StopOn(nullptr);
}

void ImportStream::Read() {
    while (auto block = queue_.TakeEmpty()) {
        if (!rows_.Fill(*block)) {
            queue_.Finish();
            return;
        }
        queue_.PutFull(std::move(block));
    }
}

const ImportBlock* ImportStream::Next() {
    if (current_) {
        queue_.GiveBack(std::move(current_));
    }
    current_ = queue_.TakeFull();
    if (!current_) {
        thread_.Join();
    }
    return current_.get();
}

}  // namespace tarvelin
