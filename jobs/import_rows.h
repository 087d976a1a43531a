#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/block_queue.h"
#include "core/headings.h"
#include "core/row_block.h"
#include "core/worker_thread.h"
#include "io/stop_signal.h"
#include "point_list/point_source.h"

namespace tarvelin {

// The rows the import stages for a run of point lines, with every line's progress step: the
// outlets must see a line's step before anything its rows cause, as if each row were sent alone.
struct ImportBlock {
    struct Step {
        std::size_t rowsBefore;  // rows of the block that come before the line's own
        int position;
    };
    RowBlock rows;
    std::vector<Step> steps;

    void Clear();
};

// The rows of one point's slots, one per heading in ExpandHeadings' order, added to `rows`.
void AddPointRows(const FieldViews& slots, HeadingList& headings, RowBlock& rows);

// Reads a point list into blocks of staging rows, the way the import stages them: every line
// read takes an import progress step before it is split, header lines are skipped, and each
// point gives one row per heading, its values in DemoTable's column order.
class ImportReader {
  public:
    explicit ImportReader(PointListFile& source) : source_(source) {}

    // Fills `block`, cleared first, until it holds enough rows to be worth sending or the list
    // ends. False once the list has ended and nothing more was read.
    bool Fill(ImportBlock& block);

  private:
    PointListFile& source_;
    PointLine line_;
    HeadingList headings_;
};

// An ImportReader on a thread of its own, a few blocks ahead of the thread that sends them to
// the store, so that reading, splitting and expanding cost the store no time. The reading
// thread takes the import's progress steps; the blocks carry them to the caller.
class ImportStream {
  public:
    explicit ImportStream(PointListFile& source);  // starts reading
    ~ImportStream();
    ImportStream(const ImportStream&) = delete;
    ImportStream& operator=(const ImportStream&) = delete;

    // The next block, valid until the next call; null once the list has ended, and then the
    // reader is the caller's again. Throws what the reading thread threw.
    const ImportBlock* Next();
    // Ends the reading early and waits for it, also when it waits for a silent pipe.
    void Stop() { thread_.Stop(); }

  private:
    void Read();

    PointListFile& source_;
    StopSignal stop_;
    ImportReader rows_;
    BlockQueue<ImportBlock> queue_;
    std::unique_ptr<ImportBlock> current_;
    WorkerThread thread_;  // last: it starts reading at once
};

}  // namespace tarvelin
