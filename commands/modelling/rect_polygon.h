// The commands rectangle (1037) and polygon (1047): a closed outline in the
// working plane, a Path of four or n Lines carrying a small parametric
// record (the blob: 16-bit length 18, kind 400 or 401, the sizes) so that
// the outline can be shown and rebuilt with its sizes later. The rebuilding
// routines make the same Paths from sizes and a frame of three points.
// Handlers answer 3 when the Path was made, 0 after a refusal the user
// stopped at or a failure, else the result of the question that ended them;
// nothing stays in the scene or the undo history then. Main thread only.
#pragma once

#include <cstdint>

#include "commands/modelling/modelling_state.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct ENT_LIST;

enum : std::int16_t { PATH_PARAM_LENGTH = 18, PATH_PARAM_RECT = 400, PATH_PARAM_POLYGON = 401 };

#pragma pack(push, 1)
struct RECT_PARAM {
  std::int16_t length;  // PATH_PARAM_LENGTH: the bytes after this word
  std::int16_t kind;    // PATH_PARAM_RECT
  double first;         // length of the first side
  double second;        // length of the second side
};
struct POLYGON_PARAM {
  std::int16_t length;  // PATH_PARAM_LENGTH
  std::int16_t kind;    // PATH_PARAM_POLYGON
  std::int16_t sides;
  double radius;        // centre to vertex
};
#pragma pack(pop)
static_assert(sizeof(RECT_PARAM) == 20 && sizeof(POLYGON_PARAM) == 14);

int cmd_rectangle();
int cmd_polygon();
void rect_polygon_set_handlers();

// A rectangle a by b (a along the frame's y, b along its x) or a regular
// n-gon of the circumradius in the frame of three points (origin, on x, in
// the plane), not in the scene, its Lines in the colour; null on failure.
ENT_HEADER* rect_path_build(double a, double b, const D_POINT* p0, const D_POINT* p1, const D_POINT* p2,
                            std::uint8_t colour);
ENT_HEADER* polygon_path_build(std::int16_t n, double radius, const D_POINT* p0, const D_POINT* p1,
                               const D_POINT* p2, std::uint8_t colour);

// The polygon's questions: the centre (when ask_centre; else *centre is
// used) and a vertex or side middle, the number of sides changeable at both.
// 3 with the centre and the first vertex in the coordinate mode's
// coordinates; else the question's result (0 on a stop or when the preview
// buffers cannot be had).
int polygon_point_input(int prompt, std::int16_t* sides, D_POINT* centre, D_POINT* point, int ask_centre,
                        int allow_coincident);

// A Line a-b appended to the list; null when it cannot be made.
ENT_HEADER* path_add_line(const D_POINT* a, const D_POINT* b, ENT_LIST* list);
// The parametric record made and hung on the Path (its blob; a previous one
// is freed); null when it cannot be allocated.
RECT_PARAM* param_rect_attach(ENT_HEADER* path, double a, double b);
POLYGON_PARAM* param_polygon_attach(ENT_HEADER* path, std::int16_t n, double radius);

// The polygon preview's buffers for n sides: 2n + 1 points and 6n + 5
// words. 1, or message 13012 and 0 (nothing allocated).
int polygon_preview_alloc(int n, D_POINT** points, std::uint16_t** words);
void polygon_preview_free(D_POINT** points, std::uint16_t** words);
