#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tarvelin {

enum class FieldType { kText, kInteger, kInteger64, kReal };

struct FieldSpec {
    const char* name;  // the program's own: letters, digits and '_'
    FieldType type;
    int width = 0;  // 0: the format's default
};

// Where an export puts its point features, one at a time, as a GIS library's layer takes them:
// a value set stays the feature's until it is set again or unset, so that the next feature can
// change only what differs. Each value is set as its field's type.
class FeatureWriter {
  public:
    virtual ~FeatureWriter() = default;

    // The fields of every feature, in order, before the first. Fails, saying why, when the
    // format cannot make one.
    virtual Status Begin(const std::vector<FieldSpec>& fields) = 0;
    virtual void SetText(std::size_t field, std::string_view text) = 0;
    virtual void SetInteger(std::size_t field, std::int64_t value) = 0;
    virtual void SetReal(std::size_t field, double value) = 0;
    virtual void Unset(std::size_t field) = 0;
    // One feature at the point, with the values as they are set. Fails with the format's reason
    // when the feature was refused.
    virtual Status Write(double lon, double lat) = 0;
};

}  // namespace tarvelin
