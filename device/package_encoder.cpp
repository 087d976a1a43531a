/*
 * Passes rows from the caller's thread to an encoding thread in blocks that go round through a
 * queue: Add fills a block, Encode writes its rows as records and gives the emptied block back.
 * The calls go Add for the rows, then Finish, then Wait.
 */
#include "device/package_encoder.h"

#include "device/record_encoding.h"

namespace tarvelin {

PackageEncoder::PackageEncoder(PackageWriter& writer)
    : writer_(writer),
      queue_(kBlocksInFlight),
      thread_([this] { Encode(); },
              [this] {
                  // Set before the queue closes, so that a thread woken by the closing already
                  // sees it and does not finish the package.
                  stopped_ = true;
                  queue_.Close();
              }) {}

void PackageEncoder::Add(const PointRow& row) {
    if (!block_) {
        block_ = queue_.TakeEmpty();
        if (!block_) {
            return;  // the thread stopped on an error, which Wait throws
        }
    }
    block_->AddRow(row);
    if (block_->Rows() == kRowsPerBlock) {
        // Moving leaves block_ null, which makes the next Add take an empty block.
        queue_.PutFull(std::move(block_));
    }
}

void PackageEncoder::Finish() {
    if (block_) {
        queue_.PutFull(std::move(block_));
    }
    queue_.Finish();
}

Status PackageEncoder::Wait() {
    thread_.Join();
    // Read only after the join, because the thread writes finished_ without a lock.
    return finished_;
}

void PackageEncoder::Encode() {
    while (auto block = queue_.TakeFull()) {
        for (std::size_t row = 0; row < block->Rows(); ++row) {
            writer_.Write(EncodeRecord(block->Row(row)));
        }
        block->Clear();
        queue_.GiveBack(std::move(block));
    }
    if (!stopped_) {
        finished_ = writer_.Finish();
    }
}

}  // namespace tarvelin
