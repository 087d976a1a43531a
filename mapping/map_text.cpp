/*
 * Draws and measures single pieces of text with Pango on a cairo context. DrawText and TextWidth
 * both build their layout through MakeLayout, so a measured width agrees with the drawn one as
 * long as no maximum width shortens the text. The bytes are first checked one UTF-8 sequence at a
 * time, and the repaired copy is what Pango receives. Pango's own units are converted to pixels at
 * the edges, in both directions.
 */
#include "mapping/map_text.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>

namespace tarvelin {

namespace {

// Length of the well-formed sequence at the start of `bytes`, or 0.
std::size_t SequenceLength(std::string_view bytes) {
    // Reads the first byte unchecked, so the text must not be empty; the loop in ValidUtf8 ensures
    // that.
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each following byte adds six bits: 0xC3 0xA9 starts with 3, and 3 * 64 + 41 gives 233,
        // which is U+00E9.
        code = code << 6 | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not well formed.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length, so the first two entries are only padding. 0xE0 0x80 0x80 decodes to 0,
    // below the 0x800 that three bytes must reach, and is refused.
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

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
    // An absolute size is not scaled by the font resolution, which keeps style.size in pixels.
    pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
    pango_font_description_set_weight(font.get(),
                                      style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The layout takes its own copies of the font description and, below, of the text, so both
    // locals may go when this returns.
    pango_layout_set_font_description(layout.get(), font.get());
    const std::string valid = ValidUtf8(text);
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
        // Set before the width is measured below, so that the anchor applies to the shortened
        // text. The width alone would wrap the text onto more lines; the ellipsis mode keeps it on
        // one.
        pango_layout_set_width(layout.get(), static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_MIDDLE);
    }
    const double baseline =
        static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
    // Pango draws from the layout's top left corner, so the baseline's depth is taken off y. With
    // anchor 1, a text 50 wide at x 200 starts at 150.
    cairo_move_to(context, x - anchor * Width(layout.get()), y - baseline);
    pango_cairo_show_layout(context, layout.get());
    cairo_new_path(context);
}

double TextWidth(cairo_t* context, std::string_view text, const TextStyle& style) {
    return Width(MakeLayout(context, text, style).get());
}

std::string ValidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = SequenceLength(bytes);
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
