// The drafting records: text styles, the drafting settings, the type data of
// Text, Dim and Note objects, the dimension summary record, the head of a
// loaded shape font and the segment callback every drafting drawing emits
// through.
//
// Records that reach files or object data keep their packed byte layout
// (checked below). Their points and matrices are unaligned: they convert to
// and from D_POINT and MAT4 by value; copy one to a local before passing its
// address on.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

// Drafting geometry leaves as segments: two points and the caller's data;
// nonzero to go on.
using DraftSegmentFn = int (*)(const D_POINT* a, const D_POINT* b, void* user);

// Texts with several lines (and text list values): the mark byte, then each
// line ended by a zero byte, then the mark again. The two bytes 1, 1 are empty.
constexpr char DRAFT_TEXT_LIST_MARK = 0x01;
constexpr int DRAFT_TEXT_MAX_LINES = 4;

#pragma pack(push, 1)
// A point and a matrix inside a packed record.
struct PK_POINT {
  double x, y, z;
  PK_POINT() = default;
  PK_POINT(double px, double py, double pz) : x(px), y(py), z(pz) {}
  PK_POINT(const D_POINT& p) : x(p.x), y(p.y), z(p.z) {}
  operator D_POINT() const { return {x, y, z}; }
};
struct PK_MAT4 {
  double m[16];
  PK_MAT4() = default;
  PK_MAT4(const MAT4& a) {
    for (int i = 0; i < 16; ++i) m[i] = a.m[i];
  }
  operator MAT4() const {
    MAT4 a;
    for (int i = 0; i < 16; ++i) a.m[i] = m[i];
    return a;
  }
};

struct TEXT_STYLE {
  std::uint8_t flags;         // TEXT_STYLE_VERTICAL, TEXT_STYLE_FIXED_PITCH
  double height;              // character height
  double width_factor;        // per cent
  double oblique;             // slant in degrees
  double spacing;             // extra character spacing, per cent of the height
  double line_spacing;        // gap between lines, per cent of the height
};
enum : std::uint8_t { TEXT_STYLE_VERTICAL = 1, TEXT_STYLE_FIXED_PITCH = 2 };

// Low three bits of a dimension text style's format.
enum : std::uint8_t { DIM_FORMAT_NUMBER = 0, DIM_FORMAT_DEG = 1, DIM_FORMAT_DEG_MIN = 2, DIM_FORMAT_DEG_MIN_SEC = 3 };

struct DIM_TEXT_STYLE {
  std::int32_t font;          // block number of the font (list 1)
  std::int32_t text_template; // block number of a text such as "<>" (list 0)
  TEXT_STYLE text;
  std::uint8_t format;
  double step;                // rounding step
  double tolerance_scale;     // height of tolerance lines against the main line
};

// The dimension defaults that every new dimension copies (37 bytes, the same
// run in the settings and in the Dim data).
struct DIM_DEFAULTS {
  double ext_gap;
  double ext_overshoot;
  std::uint16_t flags;
  std::uint8_t placement;
  double arrow_size;
  double arrow_gap;
  std::uint8_t arrow_kind[2];
};

// A stored segment and the arc record of a dimension being generated.
struct DRAFT_SEGMENT {
  PK_POINT a, b;
};
struct DRAFT_ARC {
  double radius;
  PK_POINT centre;
  PK_POINT start;
  PK_POINT end;
  double start_angle;
  double sweep;
};

struct DRAFT_SETTINGS {
  std::int32_t templates[4];
  DIM_TEXT_STYLE dim_styles[4];   // 0 linear, 1 angular, 2 radius, 3 diameter
  DIM_DEFAULTS dim;
  std::uint8_t default_arrow_kind;
  double default_8;
  double dim_factor;              // multiplies every measured length
  double size_factor;             // multiplies every drawn size
  double default_half;
  double default_one;
  double default_quarter_pi;
  std::uint16_t default_w0;
  std::uint8_t default_b0;
  std::uint16_t default_w3;
  std::uint16_t default_w1;
  std::uint16_t default_w2;
  DRAFT_SEGMENT scratch[5];       // working space of a generation
  DRAFT_ARC scratch_arc;
  std::uint8_t reserved[26];
  double default_tail_one;
};

// Dimension flags.
enum : std::uint16_t {
  DIM_FLAG_SPLIT = 0x1,       // the middle of the dimension line is left out
  DIM_FLAG_NO_EXT1 = 0x2,
  DIM_FLAG_NO_EXT2 = 0x4,
  DIM_FLAG_OUT1 = 0x8,        // arrow at end 1 turned outward
  DIM_FLAG_OUT2 = 0x10,
  DIM_FLAG_AUTO_ARROWS = 0x20,
  DIM_FLAG_KINDS_SET = 0x40,
  DIM_FLAG_AUTO_TEXT = 0x100,
};
enum : std::int16_t { DIM_KIND_LINEAR = 0, DIM_KIND_ANGULAR = 1, DIM_KIND_RADIAL = 2 };
// Text placements.
enum : std::uint8_t {
  DIM_TEXT_CENTRED = 0,
  DIM_TEXT_BEFORE = 1,
  DIM_TEXT_AFTER = 2,
  DIM_TEXT_AT_PARAM = 3,
  DIM_TEXT_AT_POINT = 4,
  DIM_TEXT_LEADER = 5,
};

// The type data of a Dim object; points are in the plane of `frame`.
struct DIM_REC {
  std::int16_t kind;
  DIM_TEXT_STYLE style;
  DIM_DEFAULTS d;
  PK_MAT4 frame;
  PK_POINT ends[2];        // the dimension line's ends
  PK_POINT objects[2];     // where the extension lines come from
  PK_POINT centre;
  double text_pos;        // parameter along the line (placements 3 and 5)
  std::uint8_t leader;
  PK_POINT text_pts[2];    // text point and direction point (placements 4 and 5)
  std::uint8_t arc_dir;   // angular: the other of the two arcs
  double length_factor;
};

// The type data of a Text object.
struct TEXT_REC {
  PK_MAT4 placement;         // the text's own frame to the model
  PK_POINT box[2];         // extents in its own frame
  TEXT_STYLE style;
  std::int32_t font;      // block number (list 1)
  std::int32_t text;      // block number (list 0)
};

// The type data of a Note object.
struct NOTE_REC {
  PK_MAT4 placement;
  PK_POINT points[2];
  std::int32_t values[6];
  TEXT_STYLE style;
  double size;
  double place[3];
  std::uint8_t reserved[2];
  std::int32_t font;
  std::int32_t text;
  std::int32_t text_length;
};

// What a dimension measures, and (filled by the layout) its text box.
struct DIM_SUMMARY {
  std::int16_t kind;
  PK_POINT ends[2];
  PK_POINT centre;
  double length;          // angular: |sweep| × radius; else the distance
  double radius;
  double start_angle;
  double sweep;           // angular; else the direction angle of end 2 from end 1
  double value;           // dim_measured_value
  double box_width;
  double box_height;
  std::int32_t box_valid;
  PK_POINT box[4];
  std::uint8_t arc_dir;
};

// The head of a loaded shape font block; the index and definitions follow.
struct SHAPE_FONT_HEAD {
  char file_name[15];
  std::int16_t first;
  std::int16_t last;
  std::int16_t count;
  std::uint8_t above;     // capital height in font units; 0: not a font
  std::uint8_t below;
  std::uint8_t modes;     // nonzero: the font has vertical forms
  double average_advance; // per unit of height
};

// Arrowhead definitions (list 2) and text symbols (list 3) share this head:
// name, units, then their own bytes and a stroke program.
struct ARROW_DEF_HEAD {
  char name[9];
  std::uint8_t units;
  std::int8_t box_tip_x;
  std::int8_t box_far_x;
  std::int8_t box_y1;
  std::int8_t box_y2;
  std::int8_t join;       // where the dimension line joins, from the tip
  std::int8_t tip_stop;   // where the line stops on the tip side
  std::uint8_t may_turn;
};
#pragma pack(pop)

static_assert(sizeof(PK_POINT) == 24 && sizeof(PK_MAT4) == 128);
static_assert(sizeof(TEXT_STYLE) == 41);
static_assert(sizeof(DIM_TEXT_STYLE) == 66);
static_assert(sizeof(DIM_DEFAULTS) == 37);
static_assert(sizeof(DRAFT_ARC) == 96);
static_assert(sizeof(DRAFT_SETTINGS) == 745);
static_assert(sizeof(DIM_REC) == 419);
static_assert(sizeof(TEXT_REC) == 225);
static_assert(sizeof(NOTE_REC) == 287);
static_assert(sizeof(DIM_SUMMARY) == 231);
static_assert(sizeof(SHAPE_FONT_HEAD) == 32);
static_assert(sizeof(ARROW_DEF_HEAD) == 17);

#include <cstddef>
// Where the scene files find the draft references.
static_assert(offsetof(DIM_REC, style) + offsetof(DIM_TEXT_STYLE, font) == 2 &&
              offsetof(DIM_REC, style) + offsetof(DIM_TEXT_STYLE, text_template) == 6);
static_assert(offsetof(TEXT_REC, style) + offsetof(TEXT_STYLE, height) == 177 && offsetof(TEXT_REC, font) == 217 &&
              offsetof(TEXT_REC, text) == 221);
static_assert(offsetof(NOTE_REC, font) == 275 && offsetof(NOTE_REC, text) == 279);
static_assert(offsetof(DIM_REC, frame) == 105 && offsetof(DIM_REC, length_factor) == 411);
