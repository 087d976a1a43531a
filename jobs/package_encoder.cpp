/*
 * Encodes rows and writes them on a thread of its own while the caller adds more. Add() gathers
 * 4096 rows to a block, and Encode() writes the full blocks and gives them back for reuse. The
 * caller ends with Finish(), which hands over the last partial block, and then Wait(), which joins
 * the thread before it reads the result that thread left.
 */
#include "jobs/package_encoder.h"

namespace tarvelin {

namespace {

constexpr std::size_t kBlockRows = 4096;
constexpr std::size_t kBlocks = 16;

}  // namespace

PackageEncoder::PackageEncoder(PackageWriter& writer)
    : writer_(writer),
      queue_(kBlocks),
      thread_([this] { Encode(); },
              [this] {
                  // Set before the queue is closed, so that a thread released by the closing
                  // already sees it and does not complete a package whose rows are cut short.
                  stopped_ = true;
                  queue_.Close();
              }) {}

void PackageEncoder::Add(const std::array<std::string_view, RowBlock::kColumns>& row) {
    if (!block_) {
        block_ = queue_.TakeEmpty();
        if (!block_) {
            return;  // the thread stopped on an error, which Wait throws
        }
    }
    block_->AddRow(row);
    if (block_->Rows() == kBlockRows) {
        // The move leaves block_ null, which makes the next Add() fetch an empty block.
        queue_.PutFull(std::move(block_));
    }
}

void PackageEncoder::Finish() {
    if (block_) {
        queue_.PutFull(std::move(block_));
    }
    queue_.Finish();
}

bool PackageEncoder::Wait(std::string& error) {
    thread_.Join();
    error = error_;
    return finished_;
}

void PackageEncoder::Encode() {
    while (auto block = queue_.TakeFull()) {
        for (std::size_t row = 0; row < block->Rows(); ++row) {
            writer_.Write(
                EncodeFields({block->Value(row, 0), block->Value(row, 1), block->Value(row, 2),
                              block->Value(row, 3), block->Value(row, 4), block->Value(row, 5)}));
        }
        block->Clear();
        queue_.GiveBack(std::move(block));
    }
    if (!stopped_) {
        finished_ = writer_.Finish(error_);
    }
}

}  // namespace tarvelin
