// The 2D drawing output: what one view shows, replayed from its display list
// into a plotter file, a picture file, a fragment file, a 2D DXF, a metafile,
// a bitmap drawn by lines or new scene objects. The plain mode writes the
// segments as they come; the exact mode first collects them, merges
// collinear pieces and rebuilds the lines, arcs and circles the view shows,
// then writes that.
//
// One run at a time: the run state and the replay's hooks are process-wide;
// the hooks are put back after every replay, on every path.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/files/bfs.h"
#include "exchange/export3d/dxf_writer.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vp2.h"

struct ENT_HEADER;
struct ENT_LIST;
struct VIEW_REC;

enum DraftCode : int {
  DRAFT_PLOT = 0, DRAFT_PICTURE = 1, DRAFT_FRAGMENT = 2, DRAFT_DXF = 3, DRAFT_METAFILE = 6, DRAFT_BITMAP = 7,
  DRAFT_SCENE = 308,
};

// One collected segment. state: 0 live, 1 absorbed or used, 2 merged and final.
struct DRAFT_SEG_ENTRY {
  std::uint8_t state = 0, colour = 0, width = 0;
  std::int32_t owner = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// An exact primitive: kind 2 line (line), 3 circle, 4 arc (arc; a circle
// uses its circle members only), 0 text (its object and placement), 8
// dimension (its object, drawn through the view's matrix).
struct DRAFT_PRIMITIVE {
  int kind = 0;
  std::uint8_t colour = 0, width = 0;
  ENT_HEADER* object = nullptr;
  ENT_HEADER* path = nullptr;
  LINE_DATA line{};
  ARC_DATA arc{};
  MAT4 placement{};  // a text's frame moved into the drawing plane
};

// One element of a path's chain: the primitive, its ends as written, and
// whether they are the primitive's own ends exchanged.
struct DRAFT_P2 {
  double x, y;
};
struct DRAFT_CHAIN_ELEMENT {
  const DRAFT_PRIMITIVE* primitive = nullptr;
  DRAFT_P2 s{}, e{};
  bool reversed = false;
};

// Switches kept with the other 2D export values: merge only pieces of the
// same owner, colour or width; join merged pieces into polylines (DXF, scene).
struct DRAFT_OPTIONS {
  int same_owner = 0, same_colour = 0, same_width = 0;
  int join = 0;
  int label = 0;                 // DXF: the projection label with its tripod
  int placeable = 0, frame = 0;  // metafile
  int bitmap_background = 221;   // colour index
  int picture_background = 0;    // colour index written into picture files
};
extern DRAFT_OPTIONS draft_options;

struct DRAFT_RUN {
  int code = -1;
  std::string path;
  const VIEW_REC* view = nullptr;
  BFS stream{};
  bool stream_open = false;
  int write_ok = 0;
  std::int32_t count = 0;
  double tolerance = 0;
  bool monochrome = false;
  VP2_MAP map{};
  std::int16_t last[2] = {-1, -1};
  // The collecting pass.
  std::vector<DRAFT_SEG_ENTRY> horizontal, vertical, sloped, open_segments;
  std::vector<DRAFT_PRIMITIVE> primitives;
  DRAFT_PRIMITIVE open{};
  bool open_flag = false;
  ENT_HEADER* open_owner = nullptr;
  std::unordered_map<const ENT_HEADER*, std::int32_t> owner_ids;
  std::uint8_t colour = 0, width = 0;
  // Outputs.
  DXF_EXPORT_CONTEXT dxf{};
  int width_px = 0, height_px = 0;  // bitmap
  std::vector<std::uint8_t> pixels;
  ENT_LIST* objects = nullptr;      // scene output
  std::uint8_t kept_colour = 0, kept_width = 0;  // the creation colour and width
  bool attrs_kept = false;
  bool file_started = false;  // the metafile or bitmap began to be written
};
extern DRAFT_RUN draft_run;

// Writes what the view shows. code: DraftCode; window corners 1 (lower left)
// and 2 (upper right) in view coordinates; the device origin and size in the
// output's units (millimetres for the plot, metafile units, pixels);
// monochrome: everything in colour 0; exact: the collecting pass first.
// 1 when the output was completed; a failed stream output leaves no file.
int draft_output_run(int code, const char* path, const VIEW_REC* view, const double corner1[2],
                     const double corner2[2], const double origin[2], const double size[2], int monochrome, int exact);
// The 2D export slot's form of the run (view by number; null window: the
// view's own; null origin or size: zero and the view's device size).
int draft_export_slot(int kind, const char* path, int view, const double* window_min, const double* window_max,
                      const double* origin, const double* size, int flag_b, int collect, std::int32_t* count);
// The view images' drawing kinds (plotter, picture, fragment, DXF, scene
// objects): the run over the image's own view.
int draft_view_image_export(int kind, const char* file_name, VIEW_REC* view, const float min[2], const float max[2],
                            const int origin[2], const int size[2], int flag_b, int flag_c);
// Puts draft_export_slot in the 2D export slot and the view images' seam.
void draft_output_install();

// The merge tolerance: 0.00001 of the largest window coordinate of the view.
void draft_out_tolerance(const VIEW_REC* view);
// The world window corner 1 to corner 2 on a 100 x 100 device, scale 1.
int metafile_rect_init(VP2_MAP* map, const double corner1[2], const double corner2[2]);

// The collecting sink.
void draft_collect_line(const VP2_MAP* map, double x0, double y0, double x1, double y1);
int draft_collect_colour(int colour);
void draft_collect_width(int width);
void draft_collect_object_begin(const VP2_MAP* map, int kind, const void* record, ENT_HEADER* object,
                                ENT_HEADER* path);
void draft_collect_object_end();
// Sorts the three lists and merges collinear touching or overlapping pieces. 1.
int draft_sort_and_merge();
// The second pass: the merged segments, then the exact primitives.
void draft_emit_exact();

// Per-output steps, keyed on draft_run.code.
int draft_out_set_area(const double corner1[2], const double corner2[2], const double origin[2],
                       const double size[2]);
int draft_out_begin();
// Counts the segment, clips it to the window and hands it to the output.
void draft_out_line(const VP2_MAP* map, double x0, double y0, double x1, double y1);
// The output's own line writer (the segment already clipped).
void draft_out_segment(const VP2_MAP* map, double x0, double y0, double x1, double y1);
int draft_out_set_colour(int colour);
void draft_out_set_width(int width);
void draft_out_primitive(const DRAFT_PRIMITIVE& p);
int draft_out_finish();
// Polylines of the DXF and scene outputs: opened with the first element's
// colour and width, the elements in order, closed. Other outputs ignore them.
void draft_out_polyline_begin(const DRAFT_CHAIN_ELEMENT& first, bool closed);
void draft_out_polyline_element(const DRAFT_CHAIN_ELEMENT& element);
void draft_out_polyline_end();
// DXF: the current layer becomes the object's (its top-level owner's; 0
// without one) and the current line type the object's own (0 without).
void draft_out_take_layer(const ENT_HEADER* object);
// Puts back the creation colour and width the scene output changed.
void draft_out_restore_attrs();
// The metafile and bitmap are written at the end: 1 written.
int draft_out_write_file();

// The plotter's command strings.
extern const char kPlotBegin[];
extern const char kPlotFinish[];
