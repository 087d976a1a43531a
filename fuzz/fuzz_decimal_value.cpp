// DecimalValue against strtod in the C locale on the numeric prefix found by a plain scanner,
// and Trunc against a wide-integer reading of the same value.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/decimal_value.h"
#include "fuzz/fuzz_support.h"

namespace {

using tarvelin::fuzz::ReferenceDecimal;
using tarvelin::fuzz::Require;

std::int32_t ReferenceTrunc(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const long double t = std::trunc(static_cast<long double>(value));
    if (t >= 2147483647.0L) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (t <= -2147483648.0L) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(static_cast<long long>(t));
}

void CheckTrunc(double value) {
    Require(tarvelin::Trunc(value) == ReferenceTrunc(value), "Trunc differs from the reference");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = tarvelin::DecimalValue(text);
    Require(!std::isnan(value), "DecimalValue gave NaN");

    const double expected = ReferenceDecimal(text);
    if (std::fpclassify(expected) == FP_SUBNORMAL) {
        // Below the smallest normal double only the sign of zero is left to tell: either
        // reading is fine, as no field keeps anything of such a value after scaling.
        Require(value == 0.0 || value == expected, "DecimalValue differs on an underflow");
    } else {
        Require(value == expected, "DecimalValue differs from strtod on the numeric prefix");
    }

    Require(tarvelin::DecimalLength(text) == tarvelin::fuzz::ReferenceNumberLength(text),
            "DecimalLength differs from the reference scanner");

    // The conversions the package encoding applies to every parsed field.
    CheckTrunc(value);
    CheckTrunc(value * 100000.0);
    CheckTrunc(value / 10.0);

    // Any bit pattern, NaNs and infinities included, must convert without undefined behaviour.
    if (size >= sizeof(double)) {
        double raw = 0.0;
        std::memcpy(&raw, data, sizeof raw);
        CheckTrunc(raw);
    }
    return 0;
}
