// The stored settings of a print job: one 133-byte record per kind of job,
// kept as raw bytes in the named settings, guarded by a 16-bit XOR of its
// words. A missing record, or one whose checksum is 0 or wrong, gives the
// set's defaults; a valid one is brought back into range field by field.
// The checksum covers bytes 0..129 only (the background byte lies outside it),
// and a record whose XOR comes out 0 is refused at the next load: that is the
// format as stored files have it.
#pragma once

#include <cstdint>
#include <string>

enum : int { PRINT_SETTINGS_SIZE = 133 };

struct PRINT_SETTINGS {
  std::int32_t all_views = 0;
  std::int32_t visible_only = 0;
  std::int32_t fit_to_page = 1;
  std::int32_t black_white = 0;
  std::int32_t white_as_grey = 1;
  std::int32_t wire_as_bitmap = 0;
  std::int32_t frame_print_area = 0;
  std::int32_t frame_drawing = 0;
  std::int32_t preview_drawing = 1;
  std::int32_t common_scale = 0;
  std::int32_t reserved = 0;
  std::int16_t orientation = 2;   // 1 portrait, 2 landscape
  std::int16_t paper_size = 9;    // 9 A4, 8 A3
  std::int16_t duplex = 1;        // 1..3
  std::int32_t size_mode = 0;     // 0 the scale is given, 1 the printed size
  double scale = 50;              // drawing units per millimetre of paper
  std::int32_t unit = 2;          // PRINT_UNITS index
  double pen_width_mm = 0.2;      // lines of width 0
  double margins[4] = {0, 0, 0, 0};  // left, top, right, bottom, millimetres
  std::int32_t view_number = -1;  // -1 the active view
  std::int32_t align_x = 0, align_y = 0;
  double frame_gap_mm = 1;
  std::int32_t sheet_option = 0;
  std::uint8_t background_colour = 245;
  std::uint16_t checksum = 0;
};

// The four sets, each under its own key with its own defaults.
enum PrintSet : int { PRINT_SET_DIRECT = 0, PRINT_SET_PP = 1, PRINT_SET_PRINT = 2, PRINT_SET_TVI = 3 };
const char* print_set_key(PrintSet set);
PRINT_SETTINGS print_settings_defaults(PrintSet set);

// The record's bytes, field by field; encode also writes the checksum (into
// the bytes and the record).
void print_settings_encode(PRINT_SETTINGS* s, std::uint8_t out[PRINT_SETTINGS_SIZE]);
// False (record untouched) when fewer than 133 bytes are given, or the
// checksum is 0 or wrong.
bool print_settings_decode(const std::uint8_t* bytes, int size, PRINT_SETTINGS* out);
std::uint16_t print_settings_checksum(const std::uint8_t bytes[PRINT_SETTINGS_SIZE]);
// Brings every field into its range; views: the views of the current layout.
void print_settings_repair(PRINT_SETTINGS* s, PrintSet set, int views);

// Reads the set into s (defaults for a missing or damaged record); 1 when a
// stored record was read, even if it was then replaced by the defaults.
int print_settings_load(PrintSet set, PRINT_SETTINGS* s);
// Stores s under the set's key with its checksum; 1 when stored.
int print_settings_save(PrintSet set, PRINT_SETTINGS* s);
// The views of the current layout (1..4).
int print_layout_views();

// Length units of the dialogs: 0 inch, 1 centimetre, 2 millimetre, 3 point,
// 4 twip; millimetres per unit.
enum : int { PRINT_UNIT_COUNT = 5 };
double print_unit_mm(int unit);

// A number field's text: kinds 0..4 are lengths in millimetres shown in that
// unit; 7 a plain number with `decimals`; the width and decimals follow the
// kind. Blanks are left out.
std::string print_number_text(double value, int kind, int decimals);
// A typed number back: kinds 0..4 in millimetres, others as typed. False
// (value 0) when the text is not one number.
bool print_number_parse(const char* text, int kind, double* value);
