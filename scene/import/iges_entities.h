// IGES entities made scene objects: the referenced data that makes no object
// (transformation matrix 124, colour definition 314, property 406, plane
// 108) and the points and curves: vertex list 502, line 110, circular arc
// 100 and composite curve 102. The reader of the file owns the records below
// and the reading operations (dxf_common.h's seam struct); the converters
// read each entity's parameters through them.
//
// A converter answers 1 when the entity was converted and 0 when not
// (nothing made; a bad reference is shown with text 12687). It is called with
// the entity's first parameter line in the context's line and leaves the
// first line of the next entity there.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"

struct BFS;
struct ENT_HEADER;
struct ENT_LIST;

// One directory entry.
struct IGES_DE {
  std::int32_t sequence;  // of its first D line: 2k + 1 for index k
  std::int32_t type;
  std::int32_t parameter_pointer;
  std::int32_t structure;
  std::int32_t line_font;
  std::int32_t level;
  std::int32_t view;
  std::int32_t matrix_pointer;  // DE number of a 124 entity, or 0
  std::int32_t label_display;
  std::int32_t status;
  std::int32_t line_weight;
  std::int32_t colour;  // 0 none, 1..8 standard, -k the 314 entity of DE k
  std::int32_t parameter_lines;
  std::int32_t form;
  std::int32_t reserved[2];
  std::int32_t label;
  std::int32_t subscript;
  ENT_HEADER* object;  // made from the entry; null until converted
  void* data;          // the 128-byte block of referenced data; freed by the reader
};

constexpr int IGES_DATA_BLOCK = 128;

// The import context.
struct IGES_CTX {
  BFS* stream;
  ENT_LIST* list;
  char identity[4][9];  // S, G, D, P: the last line read of each
  char parameter_delimiter[2];
  char record_delimiter[2];
  char sender[81], file_name[81], system_id[81], preprocessor[81];
  std::int32_t integer_bits, single_magnitude, single_significance, double_magnitude, double_significance;
  char receiver[81];
  double model_scale;
  std::int32_t unit_flag;
  char unit_name[81];
  std::int32_t weight_gradations;
  double max_weight;
  char file_date[81];
  double resolution;
  double max_coordinate;
  char author[81], organisation[81];
  std::int32_t version, drafting_standard;
  char model_date[81], protocol[81];
  char line[81];  // columns 1..80 (0-based 0..79) and a NUL
  std::int32_t last_sequence;
  char section;
  std::int32_t entity_count;
  std::int32_t created;
  BARR entries;  // IGES_DE
  IGES_DE* current;
  double unit_factors[11];
  std::int32_t colour_map[8];
  MAT4 import_matrix;  // file units to drawing units (a uniform scale)
  BARR deferred;       // colour references resolved at the end
};

// The reader's operations the converters call; each fills from the owner of
// the IGES reader. Positions are 0-based columns of the context's line.
struct IGES_READER_SEAMS {
  // The next line: 0 same section, 1 a new section starts, 2 error (reported).
  int (*iges_read_line)(IGES_CTX* ctx);
  int (*exchange_param_value)(IGES_CTX* ctx, int* position, std::int32_t* out);
  int (*exchange_param_double)(IGES_CTX* ctx, int* position, double* out);
  int (*exchange_param_text)(IGES_CTX* ctx, int* position, char* buffer, int max_length);
  void (*exchange_resolve_reference)(ENT_HEADER* object, IGES_CTX* ctx);
  void (*iges_report_line)(IGES_CTX* ctx, int text_id);
  void (*iges_report_text)(IGES_CTX* ctx, const char* text);
};
extern IGES_READER_SEAMS iges_reader_seams;

int iges_import_matrix(IGES_CTX* ctx);
int iges_import_colour(IGES_CTX* ctx);
int iges_import_property(IGES_CTX* ctx);
int iges_import_plane(IGES_CTX* ctx);
int iges_import_vertex_list(IGES_CTX* ctx);
int iges_import_line(IGES_CTX* ctx);
int iges_import_circular_arc(IGES_CTX* ctx);
int iges_import_composite_curve(IGES_CTX* ctx);
// 126: degree 1 gives the control polygon (a Line, or a Path of Lines);
// another degree a Spline with the weights and the knots mapped onto 0..1.
// Counts that do not fit a spline or that the parameters do not back are
// not converted.
int iges_import_bspline_curve(IGES_CTX* ctx);
// 128: a spline surface body (its definition kept with it); the directions
// swap when a first-direction border collapses between the first two rows.
// Counts past what a spline holds or not backed by the parameters are not
// converted.
int iges_import_bspline_surface(IGES_CTX* ctx);
int iges_import_bspline_surface_build(IGES_CTX* ctx, std::int32_t k1, std::int32_t k2, std::int32_t m1,
                                      std::int32_t m2, const std::int32_t prop[5], const std::vector<double>& s,
                                      const std::vector<double>& t, const std::vector<double>& weights,
                                      const std::vector<D_POINT>& points, const double range[4]);
// 104 (form 1): the conic arc as a rational quadratic Spline of 1, 2 or 4
// segments through the ends and the shoulder point between them.
int iges_import_conic_arc(IGES_CTX* ctx);
// The conic A x^2 + B x y + C y^2 + D x + E y + F = 0 in standard position
// from start to end at height zt as Spline data; 0 when degenerate or of no
// supported kind.
struct SPLINE_DATA;
int conic_arc_to_spline(const double conic[6], const D_POINT* start, const D_POINT* end, double zt, SPLINE_DATA* out);
// 120: the generatrix (a converted curve; a straight one in one plane with
// the axis) turned about the axis line (a converted 110) from SA to TA
// counter-clockwise about the axis direction; a body.
int iges_import_surface_of_revolution(IGES_CTX* ctx);
// 122: the ruled surface between the directrix (a converted curve) and its
// copy moved so that its start lies at the generatrix end; a body.
int iges_import_tabulated_cylinder(IGES_CTX* ctx);

// The entry of a DE number (odd, 1-based sequence), or null outside the directory.
IGES_DE* iges_entry(IGES_CTX* ctx, std::int32_t pointer);
// The entity's matrix (its pointer non-zero) applied to the object, the
// translation in drawing units. 1, or 0 with text 12687 (field 2: a pointer
// outside the directory; field 3: not a converted 124 entity).
int iges_apply_entity_matrix(IGES_CTX* ctx, ENT_HEADER* object);
// The palette index (0..239) nearest to the colour by squared RGB distance,
// the first of equal ones.
int iges_nearest_palette_index(int red, int green, int blue);
