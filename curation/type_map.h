#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/status.h"

namespace tarvelin::curation {

// Translates type codes between schemes: `--map-types 1=1,2=6`. Codes are types as the package
// encodes them (0..255); each point whose type is a given code takes the other, all at once (so
// 1=2,2=1 swaps them). Types not named stay as they are.
class TypeMap {
  public:
    // A usage failure, naming the entry, for anything but A=B pairs of codes, each A once.
    static Result<TypeMap> Parse(std::string_view text);

    bool Maps(std::uint8_t type) const { return to_[type] >= 0; }
    std::uint8_t Apply(std::uint8_t type) const {
        return Maps(type) ? static_cast<std::uint8_t>(to_[type]) : type;
    }

  private:
    std::array<std::int16_t, 256> to_ = Unmapped();

    static std::array<std::int16_t, 256> Unmapped() {
        std::array<std::int16_t, 256> none{};
        none.fill(-1);
        return none;
    }
};

}  // namespace tarvelin::curation
