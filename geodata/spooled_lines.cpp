/*
 * Copies the spooled lines behind a fresh header into another sink, block by block. The sink is
 * committed only once the whole file is copied, so a failed read leaves it uncommitted.
 */
#include "geodata/spooled_lines.h"

#include <cstdint>

namespace tarvelin::geodata {

Status SpooledLines::GiveTo(ListSink& out) const {
    if (Status opened = out.Open(); !opened) {
        return opened;
    }
    out.Write(ListHeaderLine());
    constexpr std::size_t kCopyBytes = std::size_t{1} << 20;
    std::string block(kCopyBytes, '\0');
    for (std::uint64_t offset = 0;;) {
        const Result<std::size_t> got = file_.ReadAt(block.data(), block.size(), offset);
        if (!got) {
            return got.Failure();
        }
        // Only zero bytes mean the end; a short block just advances the offset by what came.
        if (*got == 0) {
            return out.Commit();
        }
        out.Write(std::string_view(block.data(), *got));
        offset += *got;
    }
}

}  // namespace tarvelin::geodata
