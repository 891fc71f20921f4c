/*
 * Keeps the rendered picture's quality values in step with a table of ten presets and moves them
 * between the record, the settings store and the renderer. The position p20 ties the two together:
 * matching sets it to index / 9 or turns it negative, while copying a preset leaves it alone, so a
 * caller that copies must set p20 or match again. Loading passes the record's present values as
 * fallbacks, so the record must hold usable values beforehand. ray_prefs_install hooks the load
 * into the settings file's reading and has to run before that file is read.
 */
#include "commands/ray_prefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/settings/opt.h"
#include "frame/seams.h"
#include "render/raytrace/ray_render.h"
#include "ui/dialogs/render_status.h"

RAY_PREFS ray_prefs;
std::string ray_last_report;

namespace {
std::int32_t own_p61 = 100;
}  // namespace
std::int32_t* ray_prefs_p61 = &own_p61;

namespace {

// p8 comes before p7 in the arguments, as in the record: row 0's "30, 2, 30" means p8 = 30, p7 =
// 2, p9 = 30.
RAY_PREFS make_preset(std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t p4, std::int32_t p5,
                      std::int32_t p6, float p8, std::int32_t p7, float p9, int index) {
  RAY_PREFS r;
  r.p[0] = p1, r.p[1] = p2, r.p[2] = p3, r.p[3] = p4, r.p[4] = p5, r.p[5] = p6;
  r.p8 = p8, r.p7 = p7, r.p9 = p9;
  r.p20 = index / 9.0;
  return r;
}

// A row's last argument must equal its place in the table, because ray_prefs_match_preset derives
// p20 from the row number and ray_prefs_preset_index turns p20 back into one.
const RAY_PREFS kPresets[RAY_PRESET_COUNT] = {
    make_preset(0, 1, 1, 0, 0, 1, 30, 2, 30, 0), make_preset(1, 2, 1, 0, 0, 1, 20, 2, 20, 1),
    make_preset(2, 2, 1, 0, 0, 2, 15, 4, 15, 2), make_preset(3, 2, 1, 0, 0, 2, 10, 6, 10, 3),
    make_preset(3, 3, 1, 0, 0, 2, 10, 6, 10, 4), make_preset(3, 3, 1, 1, 2, 3, 10, 8, 10, 5),
    make_preset(3, 3, 1, 1, 5, 3, 10, 8, 10, 6), make_preset(3, 3, 1, 2, 3, 4, 5, 8, 5, 7),
    make_preset(3, 3, 2, 2, 3, 4, 5, 10, 5, 8),  make_preset(0, 3, 3, 2, 5, 5, 5, 10, 5, 9),
};

// Builds a setting's name in its own buffer, "Ray.P61" for 61. As a temporary it lives until the
// end of the full expression, so the text stays valid during the settings call it is passed to.
struct Key {
  char text[32];
  explicit Key(int n) { std::snprintf(text, sizeof text, "Ray.P%d", n); }
};

}  // namespace

// An index outside the table takes the nearest end: -1 gives preset 0, 12 gives preset 9.
const RAY_PREFS& ray_preset(int i) { return kPresets[std::clamp(i, 0, RAY_PRESET_COUNT - 1)]; }

void ray_prefs_take_preset(RAY_PREFS* prefs, int i) {
  const RAY_PREFS& p = ray_preset(i);
  std::copy(p.p, p.p + 6, prefs->p);
  prefs->p8 = p.p8, prefs->p7 = p.p7, prefs->p9 = p.p9;
}

std::int32_t ray_pref_get_int(int n, std::int32_t fallback) { return opt_get_int(Key(n).text, fallback); }
void ray_pref_set_int(int n, std::int32_t value) { opt_set_int(Key(n).text, value); }
double ray_pref_get_double(int n, double fallback) { return opt_get_double(Key(n).text, fallback); }
void ray_pref_set_double(int n, double value) { opt_set_double(Key(n).text, value); }

// The two callers' values exclude each other: with export values given, the function returns
// before P21..P28 and P30, so their stored settings stay as they were.
void ray_prefs_store(const RAY_PREFS& prefs, const RAY_EXPORT_VALUES* x, int jpeg_quality) {
  ray_pref_set_int(61, std::clamp(jpeg_quality, 0, 255));
  for (int i = 0; i < 6; ++i) ray_pref_set_int(i + 1, prefs.p[i]);
  ray_pref_set_int(7, prefs.p7);
  ray_pref_set_double(8, prefs.p8);
  ray_pref_set_double(9, prefs.p9);
  ray_pref_set_double(20, prefs.p20);
  if (x) {
    // The order here fixes the setting numbers: width is P40, height P41, up to background_chosen
    // as P46. It must agree with the list in ray_prefs_load, or values come back in the wrong
    // fields.
    const std::int32_t values[] = {x->width,   x->height,          x->full_extents, x->use_view_size,
                                   x->mode,    x->background,      x->background_chosen};
    for (int i = 0; i < 7; ++i) ray_pref_set_int(40 + i, values[i]);
    ray_pref_set_int(48, x->shading);
    ray_pref_set_int(49, x->border_colour);
    ray_pref_set_int(50, x->border_width);
    return;
  }
  const std::int32_t further[] = {prefs.p21, prefs.p22, prefs.p23, prefs.p24, prefs.p25, prefs.p26, prefs.p27, prefs.p28};
  for (int i = 0; i < 8; ++i) ray_pref_set_int(21 + i, further[i]);
  opt_set_text(Key(30).text, prefs.p30);
}

void ray_prefs_load(RAY_PREFS* prefs, RAY_EXPORT_VALUES* x, int* jpeg_quality) {
  if (jpeg_quality) *jpeg_quality = ray_pref_get_int(61, *jpeg_quality);
  for (int i = 0; i < 6; ++i) prefs->p[i] = ray_pref_get_int(i + 1, prefs->p[i]);
  prefs->p7 = ray_pref_get_int(7, prefs->p7);
  prefs->p8 = float(ray_pref_get_double(8, prefs->p8));
  prefs->p9 = float(ray_pref_get_double(9, prefs->p9));
  prefs->p20 = ray_pref_get_double(20, prefs->p20);
  // The empty place stands for P26, a byte that cannot be read through a 32-bit pointer; it keeps
  // P27 and P28 at their numbers, and P26 is read separately below.
  std::int32_t* further[] = {&prefs->p21, &prefs->p22, &prefs->p23, &prefs->p24, &prefs->p25, nullptr, &prefs->p27,
                             &prefs->p28};
  for (int i = 0; i < 8; ++i)
    if (further[i]) *further[i] = ray_pref_get_int(21 + i, *further[i]);
  prefs->p26 = std::uint8_t(ray_pref_get_int(26, prefs->p26));
  // The text is read into a separate buffer because p30 itself is the fallback and must stay
  // intact during the call.
  char text[sizeof prefs->p30] = "";
  opt_get_text(Key(30).text, prefs->p30, text, sizeof text);
  text[sizeof text - 1] = '\0';
  std::memcpy(prefs->p30, text, sizeof text);
  if (!x) return;
  // The gap at P45 is the background, again a byte with a read of its own.
  std::int32_t* values[] = {&x->width, &x->height, &x->full_extents, &x->use_view_size, &x->mode, nullptr,
                            &x->background_chosen};
  for (int i = 0; i < 7; ++i)
    if (values[i]) *values[i] = ray_pref_get_int(40 + i, *values[i]);
  x->background = std::uint8_t(ray_pref_get_int(45, x->background));
  x->shading = ray_pref_get_int(48, x->shading);
  x->border_colour = std::uint8_t(ray_pref_get_int(49, x->border_colour));
  x->border_width = ray_pref_get_int(50, x->border_width);
}

// Values that have no effect on the match are skipped. With p[1] = p[2] on both sides p[0] is
// ignored, so {3, 1, 1, 0, 5, 1} with preset 0's other values still equals preset 0; p[4] = 5 is
// ignored there because p[3] is 0.
int ray_prefs_equal_preset(const RAY_PREFS& r, int preset) {
  const RAY_PREFS& p = ray_preset(preset);
  if (r.p[3] != p.p[3] || (r.p[3] != 0 && r.p[4] != p.p[4])) return 0;
  if (r.p[1] == r.p[2] && p.p[1] == p.p[2]) {
    if (r.p[1] != p.p[1]) return 0;
  } else if (r.p[0] != p.p[0] || r.p[1] != p.p[1] || r.p[2] != p.p[2]) {
    return 0;
  }
  // The extra 1e-6 absorbs float rounding: 10.1f - 10 is about 0.1000004, just over 0.1f, and
  // still counts as equal.
  return r.p[5] == p.p[5] && r.p7 == p.p7 && std::fabs(r.p8 - p.p8) <= 0.1f + 1e-6f &&
         std::fabs(r.p9 - p.p9) <= 0.1f + 1e-6f;
}

int ray_prefs_match_preset(RAY_PREFS* prefs) {
  for (int i = 0; i < RAY_PRESET_COUNT; ++i)
    if (ray_prefs_equal_preset(*prefs, i)) {
      prefs->p20 = i / 9.0;
      return i;
    }
  // Turned only while not negative, so repeated misses keep the position: 3/9 becomes -1.333 and
  // stays there. Subtracting from -1 keeps position 0 distinguishable, as it becomes -1.
  if (prefs->p20 >= 0) prefs->p20 = -1 - prefs->p20;
  return -1;
}

int ray_prefs_preset_index(const RAY_PREFS& prefs) {
  // Undoes the negative form: -1.333 gives 0.333 again, hence preset 3.
  const double position = prefs.p20 < 0 ? -prefs.p20 - 1 : prefs.p20;
  return std::clamp(int(std::lround(position * 9)), 0, RAY_PRESET_COUNT - 1);
}

void ray_params_init(RAY_PARAMS* record) {
  *record = RAY_PARAMS{};
  ray_prefs_take_preset(record, 0);
  // Copying the preset does not touch p20, which would otherwise keep the record's initial 3/9.
  record->p20 = 0;
  record->before_p21 = 1000;
  record->p28 = 1;
  record->p23 = record->p24 = 500;
  for (auto& size : record->mode_size) size[0] = size[1] = 500;
  record->p26 = 242;
}

int const_ten_callback() { return RAY_PRESET_COUNT; }

namespace {
double quality_fraction(const RAY_PARAMS& record) { return record.p20 < 0 ? -record.p20 - 1 : record.p20; }
}  // namespace

int ray_quality_step(const RAY_PARAMS& record) {
  // Truncates where ray_prefs_preset_index rounds: 0.33 gives 2.98 and so step 2 here, but 3
  // there. The 0.01 keeps an exact i / 9 from falling to the step below through rounding.
  const double step = quality_fraction(record) * 9 + 0.01;
  // Clamped as a double first: a huge quality must not overflow the int.
  return int(std::clamp(step, 0.0, double(RAY_PRESET_COUNT - 1)));
}

int ray_quality_percent(const RAY_PARAMS& record) {
  return int(std::clamp(quality_fraction(record) * 100, 0.0, 100.0));
}

// p20 keeps the percentage itself rather than the step's i / 9: 50 stores 0.5, and 4.51 truncates
// to preset 4.
void ray_quality_set_percent(RAY_PARAMS* record, int percent) {
  record->p20 = std::clamp(percent, 0, 100) / 100.0;
  ray_prefs_take_preset(record, ray_quality_step(*record));
}

namespace {
// What the settings file's load gives the program: the object info window's
// place, then the ray tracer's settings.
void load_state_with_ray_prefs() {
  LoadTreeObjInfoRect();
  // No export values are passed, so P40..P50 are not read at this point.
  ray_prefs_load(&ray_prefs, nullptr, ray_prefs_p61);
}
}  // namespace

void ray_prefs_install() { frame_seams.settings_file.load_state = &load_state_with_ray_prefs; }

int RaySettingsMatchPreset(RaySettings* settings) { return ray_prefs_match_preset(settings); }

void RaySettingsStore(const RaySettings& settings) { ray_prefs_store(settings, nullptr, *ray_prefs_p61); }

// Rows follow the numbering k of ray_quality_edit_value and ray_quality_edit_set: 0..2 are
// p[0..2], 3 and 4 are p[4] and p[5], then p8, p7, p9.
const RAY_QUALITY_EDIT ray_quality_edits[RAY_QUALITY_EDITS] = {
    {0, 3, 1, false}, {1, 3, 1, false},   {1, 3, 1, false},  {0, 5, 1, false},
    {1, 10, 1, false}, {0, 100, 5, true}, {1, 10, 1, false}, {0, 100, 5, true}};

double ray_quality_edit_value(const RAY_PREFS& r, int k) {
  switch (k) {
    case 0: case 1: case 2: return r.p[k];
    case 3: case 4: return r.p[k + 1];
    case 5: return r.p8;
    case 6: return r.p7;
    default: return r.p9;
  }
}

void ray_quality_edit_set(RAY_PREFS* r, int k, double v) {
  k = std::clamp(k, 0, RAY_QUALITY_EDITS - 1);
  v = std::clamp(v, ray_quality_edits[k].low, ray_quality_edits[k].high);
  // The 0.1 makes up for values just under a whole number; 2.85 still gives 2.
  const std::int32_t whole = std::int32_t(std::trunc(v + 0.1));
  switch (k) {
    case 0: case 1: case 2: r->p[k] = whole; break;
    case 3: case 4: r->p[k + 1] = whole; break;
    case 5: r->p8 = float(v); break;
    case 6: r->p7 = whole; break;
    default: r->p9 = float(v); break;
  }
}

void ray_prefs_to_render(const RAY_PREFS& p, RAY_RENDER_SETTINGS* out) {
  out->adaptive_mark = p.p[0];
  out->n1 = p.p[1];
  out->n2 = p.p[2];
  out->shading_a = p.p[3];
  out->shading_b = p.p[4];
  out->shading_c = p.p[5];
  out->shading_c_percent = p.p8;
  out->shading_d = p.p7;
  out->shading_d_percent = p.p9;
  out->show_coverage = p.p21;
  out->progressive = p.p28;
  out->size_mode = p.p22;
  // Size modes 0 and 1 take their stored pair; any other mode uses p23 and p24.
  out->width = p.p22 == 0 ? p.mode_size[0][0] : p.p22 == 1 ? p.mode_size[1][0] : p.p23;
  out->height = p.p22 == 0 ? p.mode_size[0][1] : p.p22 == 1 ? p.mode_size[1][1] : p.p24;
  out->auto_save = p.p25;
  out->start_at_once = p.p27;
  // Copies as many bytes as the target holds, so p30 must be at least that long. The last byte is
  // then zeroed, as a shortened text may have lost its end.
  std::memcpy(out->file, p.p30, sizeof out->file);
  out->file[sizeof out->file - 1] = '\0';
  out->background_index = p.p26;
}
