/*
 * Turns the print settings of each set between a structure in memory and a fixed record of 133
 * bytes, and converts the lengths shown in the print dialogs. One field visitor fixes the byte
 * order for both directions, so encoding and decoding stay in step. Loading reads the raw bytes,
 * checks and decodes them, then repairs the values; when the record is refused the set's defaults
 * are taken instead. Saving encodes with a fresh checksum and does no repair, so a value out of
 * range is caught at the next load.
 */
#include "exchange/print/print_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/bfs_le.h"
#include "core/settings/opt.h"
#include "core/text/numbers/numtext.h"
#include "render/views/view_hist_block.h"
#include "render/views/view_rec.h"

namespace {

constexpr double kPrintUnitMm[PRINT_UNIT_COUNT] = {25.4, 10.0, 1.0, 25.4 / 72.0, 25.4 / 1440.0};
constexpr int kPrintChecksummed = 130;  // bytes 0..129: 65 words

// Field by field over the record's bytes, in the stored order.
template <typename Visit>
void print_visit_fields(PRINT_SETTINGS& s, Visit&& v) {
  // The order here is the stored format: the flags take bytes 0..43, the 16-bit fields 44..49, and
  // scale starts at byte 54. The structure in memory may be padded, so it cannot be copied as one
  // block, and moving a field would misread records already stored.
  for (std::int32_t* f : {&s.all_views, &s.visible_only, &s.fit_to_page, &s.black_white, &s.white_as_grey,
                          &s.wire_as_bitmap, &s.frame_print_area, &s.frame_drawing, &s.preview_drawing,
                          &s.common_scale, &s.reserved})
    v(*f);
  v(s.orientation), v(s.paper_size), v(s.duplex);
  v(s.size_mode), v(s.scale), v(s.unit), v(s.pen_width_mm);
  for (double& m : s.margins) v(m);
  v(s.view_number), v(s.align_x), v(s.align_y), v(s.frame_gap_mm), v(s.sheet_option);
  v(s.background_colour), v(s.checksum);
}

void print_clamp_to(std::int32_t& v, int high) { v = v <= 0 ? 0 : std::min<std::int32_t>(v, high); }

}  // namespace

const char* print_set_key(PrintSet set) {
  switch (set) {
    case PRINT_SET_DIRECT: return "Print.PrDirect";
    case PRINT_SET_PP: return "Print.PP";
    case PRINT_SET_PRINT: return "Print.Print";
    case PRINT_SET_TVI: return "Print.TVI";
  }
  return "Print.PP";
}

PRINT_SETTINGS print_settings_defaults(PrintSet set) {
  PRINT_SETTINGS s;
  switch (set) {
    // The cases build on each other by falling through: PRINT adds its scale of 1 and 5 mm margins
    // to the flags of DIRECT, and TVI adds all_views to the alignment of PP.
    case PRINT_SET_PRINT:
      s.scale = 1;
      for (double& m : s.margins) m = 5;
      [[fallthrough]];
    case PRINT_SET_DIRECT:
      s.visible_only = 1, s.frame_print_area = 1, s.frame_drawing = 1;
      break;
    case PRINT_SET_TVI:
      s.all_views = 1;
      [[fallthrough]];
    case PRINT_SET_PP:
      s.align_x = 2, s.align_y = 2;
      break;
  }
  return s;
}

std::uint16_t print_settings_checksum(const std::uint8_t bytes[PRINT_SETTINGS_SIZE]) {
  std::uint16_t x = 0;
  for (int i = 0; i < kPrintChecksummed; i += 2) x ^= static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
  return x;
}

void print_settings_encode(PRINT_SETTINGS* s, std::uint8_t out[PRINT_SETTINGS_SIZE]) {
  std::size_t at = 0;
  // The width comes from the field, not from the 64-bit pattern, so at ends on 133. The old
  // checksum lands in bytes 131 and 132, outside the sum, and is overwritten below.
  print_visit_fields(*s, [&](auto& field) {
    const std::uint64_t bits = sf::bits_of(field);
    for (std::size_t i = 0; i < sizeof field; ++i) out[at++] = static_cast<std::uint8_t>(bits >> (8 * i));
  });
  s->checksum = print_settings_checksum(out);
  out[131] = static_cast<std::uint8_t>(s->checksum), out[132] = static_cast<std::uint8_t>(s->checksum >> 8);
}

bool print_settings_decode(const std::uint8_t* bytes, int size, PRINT_SETTINGS* out) {
  if (!bytes || size < PRINT_SETTINGS_SIZE) return false;
  const std::uint16_t stored = static_cast<std::uint16_t>(bytes[131] | (bytes[132] << 8));
  if (stored == 0 || stored != print_settings_checksum(bytes)) return false;
  PRINT_SETTINGS s;
  std::size_t at = 0;
  print_visit_fields(s, [&](auto& field) {
    std::uint64_t bits = 0;
    // Each byte is widened before the shift, since a double needs shifts of up to 56 bits.
    for (std::size_t i = 0; i < sizeof field; ++i) bits |= static_cast<std::uint64_t>(bytes[at++]) << (8 * i);
    field = sf::from_bits<std::remove_reference_t<decltype(field)>>(bits);
  });
  *out = s;
  return true;
}

void print_settings_repair(PRINT_SETTINGS* s, PrintSet set, int views) {
  if (s->orientation != 1) s->orientation = 2;
  if (s->paper_size == 0) s->paper_size = 9;
  s->duplex = static_cast<std::int16_t>(std::clamp<int>(s->duplex, 1, 3));
  // NaN needs its own test: it fails every comparison, so the lower limit alone would let it
  // through.
  if (std::isnan(s->scale) || s->scale < 0.00001) s->scale = 50;
  if (std::isnan(s->pen_width_mm)) s->pen_width_mm = 0.2;
  s->pen_width_mm = s->pen_width_mm <= 0 ? 0 : std::min(s->pen_width_mm, 25.5);
  // One NaN margin clears all four.
  if (std::any_of(std::begin(s->margins), std::end(s->margins), [](double m) { return std::isnan(m); }))
    std::fill(std::begin(s->margins), std::end(s->margins), 0.0);
  for (double& m : s->margins)
    if (m < 0.00001) m = 0;
  if (std::isnan(s->frame_gap_mm) || s->frame_gap_mm < 0.00001) s->frame_gap_mm = 1;
  s->frame_gap_mm = std::min(s->frame_gap_mm, 25.4);
  print_clamp_to(s->size_mode, 1);
  if (set == PRINT_SET_TVI) s->size_mode = 0;
  print_clamp_to(s->unit, PRINT_UNIT_COUNT - 1);
  // The inner max keeps the upper bound at 0 or more. With 4 views a stored 5 becomes 3, and
  // anything below -1 becomes the active view.
  s->view_number = std::clamp(s->view_number, -1, std::max(views, 1) - 1);
  print_clamp_to(s->align_x, 2);
  print_clamp_to(s->align_y, 2);
  if (set == PRINT_SET_TVI)
    print_clamp_to(s->sheet_option, 2);
  else
    s->sheet_option = 0;
  if (s->background_colour >= 240 && s->background_colour != 245 && s->background_colour != 246)
    s->background_colour = 245;
}

int print_layout_views() {
  const int layout = views_state.view_layout_current;
  return layout >= 0 && layout < VIEW_LAYOUTS ? view_layout_count[layout] : 1;
}

int print_settings_load(PrintSet set, PRINT_SETTINGS* s) {
  std::uint8_t bytes[PRINT_SETTINGS_SIZE] = {};
  const std::int32_t got = opt_get_raw(print_set_key(set), bytes, PRINT_SETTINGS_SIZE, OPT_ANY);
  if (print_settings_decode(bytes, got, s))
    print_settings_repair(s, set, print_layout_views());
  else
    *s = print_settings_defaults(set);
  // Cleared after decoding because the stored value counts in the checksum.
  s->reserved = 0;
  return got > 0 ? 1 : 0;
}

int print_settings_save(PrintSet set, PRINT_SETTINGS* s) {
  std::uint8_t bytes[PRINT_SETTINGS_SIZE];
  print_settings_encode(s, bytes);
  return opt_set_raw(print_set_key(set), bytes, PRINT_SETTINGS_SIZE, OPT_ANY);
}

double print_unit_mm(int unit) { return kPrintUnitMm[std::clamp(unit, 0, PRINT_UNIT_COUNT - 1)]; }

std::string print_number_text(double value, int kind, int decimals) {
  int width = 9, places = 3;
  if (kind >= 0 && kind < PRINT_UNIT_COUNT) value /= kPrintUnitMm[kind];
  if (kind == 2 || kind == 3) {
    width = 8, places = 2;
  } else if (kind == 4) {
    places = 0;
  } else if (kind == 7 && decimals != 0) {
    // Kind 7 with decimals 0 does not come here and keeps the three places set above.
    places = std::clamp(decimals, 0, 6), width = places + 6;
  }
  char buf[TEXT_NUMBER_SIZE];
  text_format_number(value, width, places, 0, 0, 0, buf);
  std::string text;
  for (const char* c = buf; *c; ++c)
    if (*c != ' ') text += *c;
  return text;
}

bool print_number_parse(const char* text, int kind, double* value) {
  char shown[41] = {};
  // A null text becomes an empty one, and a text longer than 40 characters is cut.
  std::snprintf(shown, sizeof shown, "%s", text ? text : "");
  double v = 0;
  if (!text_parse_number_only(shown, &v, nullptr)) {
    *value = 0;
    return false;
  }
  // The reverse of the division in print_number_text: 2 typed as kind 0 gives 50.8.
  if (kind >= 0 && kind < PRINT_UNIT_COUNT) v *= kPrintUnitMm[kind];
  *value = v;
  return true;
}
