/*
 * Joins the header names of kSlots once, on the first call.
 */
#include "point_list/slots.h"

namespace tarvelin {

const std::string& HeaderLine() {
    static const std::string line = [] {
        std::string joined;
        for (const SlotNames& names : kSlots) {
            // kId comes first, so it alone gets no comma.
            joined.append(names.slot == kId ? "" : ",").append(names.header);
        }
        return joined;
    }();
    return line;
}

}  // namespace tarvelin
