#pragma once

#include <Qt>

namespace tarvelin::ui {

// Shows the cursor over every window of the program while it lives and always puts the one
// before it back, whichever way the scope is left.
class CursorOverride {
  public:
    explicit CursorOverride(Qt::CursorShape shape);
    ~CursorOverride();
    CursorOverride(const CursorOverride&) = delete;
    CursorOverride& operator=(const CursorOverride&) = delete;
};

}  // namespace tarvelin::ui
