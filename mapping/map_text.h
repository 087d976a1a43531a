#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

namespace tarvelin {

// Pango and cairo take UTF-8 only; file names are bytes. Each byte that does not belong to a
// well-formed sequence becomes '?'.
std::string ValidUtf8(std::string_view bytes);

struct TextStyle {
    double size = 11;  // pixels
    bool bold = false;
};

// Text through Pango, which falls back across the installed fonts, so any script they cover
// is drawn. `text` is made valid UTF-8 first. The baseline is at y; `anchor` 0 puts the left
// end at x, 0.5 the middle, 1 the right end. With `maxWidth` above 0 a longer text is shortened
// in its middle with an ellipsis, so both its ends stay. The current point is cleared afterwards,
// so no later line joins the text.
void DrawText(cairo_t* context, std::string_view text, double x, double y, const TextStyle& style,
              double anchor = 0, double maxWidth = 0);
double TextWidth(cairo_t* context, std::string_view text, const TextStyle& style);

}  // namespace tarvelin
