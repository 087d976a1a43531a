/*
 * Fills the table of heights and slopes that MercatorY interpolates between.
 */
#include "tiles/web_mercator.h"

#include <array>

namespace tarvelin::tiles::mercator_detail {

namespace {

// The last of the 10888 nodes lies just past the limit, so the limit itself still has a node on
// either side.
std::array<Node, kNodes> MakeNodes() {
    std::array<Node, kNodes> nodes{};
    for (int i = 0; i < kNodes; ++i) {
        const double phi = (-kMercatorLimit + i * kStep) * std::numbers::pi / 180;
        nodes[i] = {(1 - std::atanh(std::sin(phi)) / std::numbers::pi) / 2,
                    -1 / (360 * std::cos(phi))};
    }
    return nodes;
}

const std::array<Node, kNodes> kTable = MakeNodes();

}  // namespace

const Node* const kNodes_ = kTable.data();

}  // namespace tarvelin::tiles::mercator_detail
