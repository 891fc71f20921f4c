// The rendered picture's preferences: nine quality values, ten built-in
// quality presets and the preset position, kept between runs as the named
// settings "Ray.P" followed by a number, together with the raster picture
// export's values. Storing never fails (the settings store keeps what it is
// given); loading keeps a value that was never stored.
#pragma once

#include <cstdint>
#include <string>

struct RAY_PREFS {
  // The quality part, in the layout of a preset: P1..P6, P8, P7, P9.
  std::int32_t p[6] = {3, 2, 1, 0, 0, 2};
  float p8 = 10;
  std::int32_t p7 = 6;
  float p9 = 10;
  // i / 9 for preset i; negative while the values match no preset (-1 minus the last position).
  double p20 = 3.0 / 9;
  // The ray-trace command's field ahead of P21 (not kept as a setting).
  std::int32_t before_p21 = 1000;
  std::int32_t p21 = 0, p28 = 0, p22 = 0, p23 = 0, p24 = 0, p25 = 0, p27 = 0;
  char p30[261] = "";
  std::uint8_t p26 = 0;
  // The settings dialog's store check (never stored itself).
  std::int32_t store = 0;
  // The picture sizes size modes 0 and 1 stand for: width, height each.
  std::int32_t mode_size[2][2] = {{500, 500}, {500, 500}};
};
extern RAY_PREFS ray_prefs;
// The record the ray tracer's settings dialog edits.
using RaySettings = RAY_PREFS;
// The ray-trace command's parameter record is the same record.
using RAY_PARAMS = RAY_PREFS;

constexpr int RAY_PRESET_COUNT = 10;
// The quality part of preset i (0..9).
const RAY_PREFS& ray_preset(int i);
// Copies preset i's quality part into the record, leaving the rest.
void ray_prefs_take_preset(RAY_PREFS* prefs, int i);

// The picture export values stored beside the preferences (P44, P40..P43,
// P46, P48, P45, P49, P50).
struct RAY_EXPORT_VALUES {
  std::int32_t mode = 0, width = 0, height = 0, full_extents = 0, use_view_size = 0, background_chosen = 0,
               shading = 0;
  std::uint8_t background = 0, border_colour = 0;
  std::int32_t border_width = 0;
};

// P61: one process-wide byte (0..100) that the raster export's JPEG quality
// and the ray tracer's picture-size percentage share. The export commands
// above point this at theirs; until then it points at a value of its own.
extern std::int32_t* ray_prefs_p61;

// The last rendering's report for the settings dialog's status page; empty
// when there has been none.
extern std::string ray_last_report;

std::int32_t ray_pref_get_int(int n, std::int32_t fallback);
void ray_pref_set_int(int n, std::int32_t value);
double ray_pref_get_double(int n, double fallback);
void ray_pref_set_double(int n, double value);

// Writes P61 (the JPEG quality), the quality part and P20; then the export
// values when given, else P21..P28 and P30.
void ray_prefs_store(const RAY_PREFS& prefs, const RAY_EXPORT_VALUES* export_values, int jpeg_quality);
// Reads P61 into *jpeg_quality (when given), the quality part, P20, P21..P28
// and P30, then the export values when given; each keeps its value when unset.
void ray_prefs_load(RAY_PREFS* prefs, RAY_EXPORT_VALUES* export_values, int* jpeg_quality);

// 1 when the quality part equals preset i: P4 equal (and P5 when P4 is not
// 0); P2 alone when both have P2 = P3, else P1..P3; P6 and P7 equal; P8 and
// P9 within 0.1.
int ray_prefs_equal_preset(const RAY_PREFS& prefs, int preset);
// The first equal preset with P20 set to index / 9; -1 when none, P20 then
// made negative (left as it is when already negative).
int ray_prefs_match_preset(RAY_PREFS* prefs);
// The preset the position points at: round(position × 9), the position taken
// as -position - 1 while negative, clamped to 0..9.
int ray_prefs_preset_index(const RAY_PREFS& prefs);

// The ray-trace command's defaults: preset 0's quality part, quality 0,
// P28 1, the picture sizes 500, the background colour 242 (by layer).
void ray_params_init(RAY_PARAMS* record);
// The number of quality steps (the slider runs 0..9).
int const_ten_callback();
// The preset row of the quality (taken as -q - 1 while negative): q × 9 +
// 0.01 truncated, clamped to 0..9.
int ray_quality_step(const RAY_PARAMS& record);
// The quality as 0..100 percent.
int ray_quality_percent(const RAY_PARAMS& record);
// Stores percent / 100 (percent clamped to 0..100) and copies that step's
// preset over the quality part.
void ray_quality_set_percent(RAY_PARAMS* record, int percent);

// The settings file's loader (its one owner) reads back the object info
// window's place, then the preferences and P61, after a complete read.
void ray_prefs_install();

// The same for the settings dialog's callers: the preset index or -1.
int RaySettingsMatchPreset(RaySettings* settings);
// Stores the record as "Ray.P" settings (P61 from *ray_prefs_p61, the
// quality part, P20, P21..P28 and P30).
void RaySettingsStore(const RaySettings& settings);

// The quality values as their eight edits show them (Q1, Q2, Q3, Q5, Q6, Q7,
// Q8, Q9; Q4 is a list): range and spin step.
struct RAY_QUALITY_EDIT {
  double low, high, step;
  bool real;
};
constexpr int RAY_QUALITY_EDITS = 8;
extern const RAY_QUALITY_EDIT ray_quality_edits[RAY_QUALITY_EDITS];
double ray_quality_edit_value(const RAY_PREFS& prefs, int k);
// Clamped to the edit's range; a whole value is taken as (value + 0.1)
// truncated, so 2.95 gives 3.
void ray_quality_edit_set(RAY_PREFS* prefs, int k, double value);

struct RAY_RENDER_SETTINGS;
// The renderer's settings from the record: the quality part, show-coverage
// (P21), progressive (P28), the size mode and sizes, saving, start at once,
// the file and the background colour.
void ray_prefs_to_render(const RAY_PREFS& prefs, RAY_RENDER_SETTINGS* out);
