// What the palette gives the 2D interface: nearest and contrast indices, pens
// and brushes, and the colours derived from the settings and the system.
#include "platform/ui/ui.h"
#include "render/palette/palette.h"
#include "scene/params/colours.h"

namespace {

// Entries 16 and above own their pens and brushes; the base colours are stock.
bool made_for(int index) { return index > 15 || index < 0; }

}  // namespace

// Compares squared distances over entries 0 to 239. Higher entries are left out, since
// pal_update_gdi_colors rewrites several of them and an index found there could change its colour
// later.
int pal_nearest_index(std::uint32_t rgb) {
  const int r = pal_red(rgb), g = pal_green(rgb), b = pal_blue(rgb);
  // The start value lies above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0
  // is accepted at first.
  int best = 0, best_distance = 200000;
  for (int i = 0; i < 240; ++i) {
    const std::uint32_t e = pal_rgb_of_index(i);
    const int dr = pal_red(e) - r, dg = pal_green(e) - g, db = pal_blue(e) - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) best_distance = d, best = i;
  }
  return best;
}

int pal_contrast_index(int index) {
  const std::uint32_t c = pal_rgb_of_index(index);
  const int r = pal_red(c), g = pal_green(c), b = pal_blue(c);
  // A grey is not inverted, because the inverse of a middle grey is nearly the same grey. Level
  // 126 gives 15 and level 127 gives 0.
  if (r == g && g == b) return r < 127 ? 15 : 0;
  // Pure blue 0xFF0000, for example, asks for the entry nearest to yellow, 0x00FFFF.
  const int inverse = pal_nearest_index(static_cast<std::uint32_t>(255 - r) | static_cast<std::uint32_t>(255 - g) << 8 |
                                        static_cast<std::uint32_t>(255 - b) << 16);
  // A colour near the middle of the range can be the nearest entry to its own inverse. Black or
  // white then replaces it.
  if (inverse != index) return inverse;
  return index == 0 ? 15 : 0;
}

// Reports through must_delete whether the caller owns the pen. With a null must_delete the caller
// has to apply the index rule itself, as pal_release_pen does.
plat::Pen pal_pen_for_index(int index, int* must_delete) {
  if (!made_for(index)) {
    if (must_delete) *must_delete = 0;
    return plat::stock_pen(index);
  }
  if (must_delete) *must_delete = 1;
  return plat::pen_create(pal_rgb_of_index(index), 0);
}

// Any width above 0 needs a new pen, even for a base colour, because the stock pens are chosen by
// index alone.
plat::Pen pal_get_pen(int index, int width) {
  if (made_for(index) || width > 0) return plat::pen_create(pal_rgb_of_index(index), width);
  return plat::stock_pen(index);
}

plat::Brush pal_get_brush(int index) {
  if (made_for(index)) return plat::brush_create(pal_rgb_of_index(index));
  return plat::stock_brush(index);
}

// Repeats the test of pal_get_pen, so it must be given the same index and width. Other values
// would leak a pen or delete a stock one.
void pal_release_gdi(const plat::Pen& pen, int index, int width) {
  if (made_for(index) || width > 0) plat::pen_delete(pen);
}

// Looks at the index alone. A wide pen of a base colour must go through pal_release_gdi instead,
// or it stays undeleted.
void pal_release_pen(const plat::Pen& pen, int index) {
  if (made_for(index)) plat::pen_delete(pen);
}

void pal_release_pen(const plat::Brush& brush, int index) {
  if (made_for(index)) plat::brush_delete(brush);
}

// Call it again after the settings or system colours change, since the results are stored copies.
void pal_update_gdi_colors(int with_blink) {
  pal_state.derived.background = pal_rgb_of_index(core_colours.clr_curr_vp);
  pal_state.derived.foreground = pal_rgb_of_index(core_colours.clr_others_vp);
  plat::UiBackend& u = plat::ui();
  pal_set_entry(248, u.system_color(plat::COLOR_3DDKSHADOW));
  pal_set_entry(249, u.system_color(plat::COLOR_BTNSHADOW));
  pal_set_entry(250, u.system_color(plat::COLOR_BTNFACE));
  pal_set_entry(251, u.system_color(plat::COLOR_BTNHIGHLIGHT));
  pal_set_entry(247, u.system_color(plat::COLOR_INFOBK));
  pal_set_entry(242, 0);
  if (pal_state.view_backgrounds_chosen) {
    pal_set_entry(245, pal_state.derived.background);
    pal_set_entry(246, pal_state.derived.foreground);
  }
  // Without with_blink the four blinking colours keep their earlier values.
  if (with_blink) {
    pal_state.derived.blink[0] = pal_rgb_of_index(core_colours.clr_blink1);
    pal_state.derived.blink[1] = pal_rgb_of_index(core_colours.clr_blink2);
    pal_state.derived.blink[2] = pal_rgb_of_index(core_colours.clr_rubber_blink1);
    pal_state.derived.blink[3] = pal_rgb_of_index(core_colours.clr_rubber_blink2);
  }
}

// The flag is set before the update, which tests it to decide whether entries 245 and 246 are
// written.
void pal_view_backgrounds_chosen() {
  pal_state.view_backgrounds_chosen = true;
  pal_update_gdi_colors(0);
}
