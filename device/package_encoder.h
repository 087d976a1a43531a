#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "core/block_queue.h"
#include "core/point_row.h"
#include "core/row_block.h"
#include "core/status.h"
#include "core/worker_thread.h"
#include "device/package_writer.h"

namespace tarvelin {

// Encodes rows into a package on a thread of its own, so that the thread reading them from the
// store does nothing else. The writer is the encoder's from construction until Wait returns.
class PackageEncoder {
  public:
    explicit PackageEncoder(PackageWriter& writer);  // starts the thread

    // Copies the row's texts for encoding, in the order given.
    void Add(const PointRow& row);
    // No more rows: the thread encodes the rest, then writes the trailers and filler and syncs
    // both files (PackageWriter::Finish) while the caller goes on.
    void Finish();
    // Waits for the thread. Failed, naming the file and the reason, when finishing the files
    // failed. Throws what the thread threw.
    Status Wait();

  private:
    void Encode();

    PackageWriter& writer_;
    BlockQueue<RowBlock> queue_;
    std::unique_ptr<RowBlock> block_;    // being filled
    std::atomic<bool> stopped_ = false;  // the package will not be kept: nothing to finish
    Status finished_;
    WorkerThread thread_;  // last: it starts at once
};

}  // namespace tarvelin
