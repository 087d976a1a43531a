/*
 * Lays text out with Pango and places it on a cairo context by its baseline. DrawText and
 * TextWidth both build their layout in MakeLayout, so a measured width matches the drawn one
 * unless maxWidth shortens the text. Bytes pass through ValidUtf8 before Pango sees them.
 */
#include "mapping/map_text.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>

#include "core/utf8.h"

namespace tarvelin {

namespace {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
using Layout = std::unique_ptr<PangoLayout, GObjectUnref>;

Layout MakeLayout(cairo_t* context, std::string_view text, const TextStyle& style) {
    Layout layout(pango_cairo_create_layout(context));
    const std::unique_ptr<PangoFontDescription, FontDescriptionFree> font(
        pango_font_description_from_string("Sans"));
    pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
    pango_font_description_set_weight(font.get(),
                                      style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), font.get());
    const std::string valid = ValidUtf8(text);
    // Pango keeps its own copy, so valid may go out of scope here.
    pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(valid.size()));
    return layout;
}

double Width(PangoLayout* layout) {
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    return static_cast<double>(width) / PANGO_SCALE;
}

}  // namespace

void DrawText(cairo_t* context, std::string_view text, double x, double y, const TextStyle& style,
              double anchor, double maxWidth) {
    const Layout layout = MakeLayout(context, text, style);
    if (maxWidth > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_MIDDLE);
    }
    const double baseline =
        static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
    // Pango hangs a layout from its top left corner, so y moves up by the baseline. The width is
    // measured after the ellipsis is set, so anchor applies to the shortened text.
    cairo_move_to(context, x - anchor * Width(layout.get()), y - baseline);
    pango_cairo_show_layout(context, layout.get());
    // This also drops a path the caller has pending, so shapes must be filled or stroked before
    // text is drawn.
    cairo_new_path(context);
}

double TextWidth(cairo_t* context, std::string_view text, const TextStyle& style) {
    return Width(MakeLayout(context, text, style).get());
}

// Each round consumes at least one byte, so the loop ends. A stray 0xFF between a and b gives a?b,
// as long as the input.
std::string ValidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) {
            text += '?';
            bytes.remove_prefix(1);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

}  // namespace tarvelin
