// The outputs of the 2D drawing run, each keyed on its code: the plotter,
// picture and fragment files, the 2D DXF, the metafile, the bitmap and the
// scene objects.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "core/alloc/alloc.h"
#include "core/files/bfs_le.h"
#include "core/files/fileio.h"
#include "core/msg/lang_text.h"
#include "core/text/numbers/numtext.h"
#include "exchange/draft2d/draft_output.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "render/palette/palette.h"
#include "render/pictures/dib.h"
#include "render/pictures/mfout.h"
#include "render/views/view_rec.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"
#include "scene/import/dxf_groups.h"
#include "scene/import/frg/frg.h"

// The opening string ends with PA, so the coordinates d2_plot_line sends are absolute, and SP1
// takes pen 1 before any colour is set. The closing string returns to 0,0 with the pen up, and SP
// without a number puts the pen away.
const char kPlotBegin[] = "\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;SC;PU;PU;SP1;LT;VS;PA;";
const char kPlotFinish[] = "PU0,0;SP;\x1b.);";

namespace {

// The length of one plotter unit; d2_plot_set_area divides by it, so the plotter's origin and size
// come in millimetres.
constexpr double d2_kPlotUnit = 0.02488;  // millimetres

DRAFT_RUN& d2_run() { return draft_run; }
BFS* d2_out() { return &draft_run.stream; }
// Every writer clears the flag on its first failure and writes nothing after.
bool d2_ok(int written) {
  // The answer is the run's flag, not the result of this one write: a good write after an earlier
  // failure still gives false, which is what stops the && chains of the writers.
  if (!written) draft_run.write_ok = 0;
  return draft_run.write_ok != 0;
}
// Device coordinates are stored as 16-bit integers, so callers test here before they cast. NaN and
// infinity fail the comparison too.
bool d2_fits16(double v) { return std::fabs(v) <= 32767; }

// The device rectangle origin .. size shrunk to the window's aspect and
// centred, then the mapping set. 1 done.
int d2_fit_device(VP2_MAP* m, const double c1[2], const double c2[2], int x0, int y0, int x1, int y1) {
  // x1, y1 are the corner opposite x0, y0. A window 100 by 50 in a device square 0..200 keeps the
  // width of 200, gets a height of 200 * 50 / 100 = 100 and ends up at y 50..150.
  const double ww = c2[0] - c1[0], wh = c2[1] - c1[1];
  const int w = x1 - x0, h = y1 - y0;
  // Written as !(ww > 0) so that NaN is refused along with empty and inverted windows; the
  // divisions below rely on it.
  if (!(ww > 0) || !(wh > 0) || w <= 0 || h <= 0) return 0;
  // Compares the two aspect ratios w/h and ww/wh by cross multiplication. A rectangle relatively
  // wider than the window loses width, otherwise it loses height.
  if (w * wh > h * ww) {
    const int fitted = static_cast<int>(h * ww / wh);
    x0 += (w - fitted) / 2, x1 = x0 + fitted;
  } else {
    const int fitted = static_cast<int>(w * wh / ww);
    y0 += (h - fitted) / 2, y1 = y0 + fitted;
  }
  *m = VP2_MAP{};
  // The first setter sees the other side still empty: only the second one's answer counts.
  vp2_set_device_rect(m, static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0), static_cast<std::int16_t>(x1),
                      static_cast<std::int16_t>(y1));
  // The setter answers 0 for success, which is turned round here into this file's 1 for done.
  return vp2_set_world_window(m, c1[0], c1[1], c2[0], c2[1]) == 0 ? 1 : 0;
}

// Fitted, then moved to (0, 0) and fitted again; the fitted size out.
int d2_fit_at_origin(VP2_MAP* m, const double c1[2], const double c2[2], const int d[4], int* w, int* h) {
  // The first fit only finds the size. Since fitted sides are truncated, the second fit can come
  // out a little smaller than w by h: a window 3 by 1 in 200 by 200 gives 200 by 66, and fitting
  // into that asks for x 1..199 while w stays 200.
  if (!d2_fit_device(m, c1, c2, d[0], d[1], d[2], d[3])) return 0;
  *w = m->dx1 - m->dx0, *h = m->dy1 - m->dy0;
  return *w > 0 && *h > 0 && d2_fit_device(m, c1, c2, 0, 0, *w, *h);
}

// Device ends of a segment with y from the bottom: false when they coincide.
bool d2_device_ends(double x0, double y0, double x1, double y1, int p[4]) {
  // Both ends are compared after conversion to whole device units, so a segment shorter than a
  // unit can vanish. Subtracting from dy1 turns y round: with dy1 = 150 a device y of 50 becomes
  // 100.
  const VP2_MAP& m = draft_run.map;
  std::int16_t ax, ay, bx, by;
  vp2_world_to_device(&m, x0, y0, &ax, &ay);
  vp2_world_to_device(&m, x1, y1, &bx, &by);
  p[0] = ax, p[1] = m.dy1 - ay, p[2] = bx, p[3] = m.dy1 - by;
  return p[0] != p[2] || p[1] != p[3];
}

// --- plotter
int d2_plot_set_area(const double c1[2], const double c2[2], const double origin[2], const double size[2]) {
  int d[4];
  const double v[4] = {origin[0], origin[1], size[0], size[1]};
  for (int i = 0; i < 4; ++i) {
    // Rounds to the nearest unit: 210 mm is 8440.51 units, plus 0.5 and truncated gives 8441. The
    // 16-bit limit is therefore reached at about 815 mm.
    const double u = std::trunc(v[i] / d2_kPlotUnit + 0.5);
    // Tested while still a double, because casting a value that an int cannot hold is undefined.
    if (!d2_fits16(u)) return 0;
    d[i] = static_cast<int>(u);
  }
  return d2_fit_device(&d2_run().map, c1, c2, d[0], d[1], d[2], d[3]);
}
int d2_plot_text(const std::string& s) { return bfs_write(d2_out(), static_cast<std::uint32_t>(s.size()), s.data()); }
void d2_plot_move(const char* command, int x, int y) {
  d2_ok(d2_plot_text(command + std::to_string(x) + "," + std::to_string(y) + ";"));
}
// The pen is lifted only when the segment does not start where the last one ended, so a connected
// chain becomes a run of PD commands. A segment that is dropped leaves the last position alone,
// and the next one still joins correctly.
void d2_plot_line(double x0, double y0, double x1, double y1) {
  int p[4];
  if (!d2_device_ends(x0, y0, x1, y1, p)) return;
  DRAFT_RUN& r = d2_run();
  if (p[0] != r.last[0] || p[1] != r.last[1]) d2_plot_move("PU", p[0], p[1]);
  d2_plot_move("PD", p[2], p[3]);
  r.last[0] = static_cast<std::int16_t>(p[2]), r.last[1] = static_cast<std::int16_t>(p[3]);
}

// --- picture file
bool d2_pic_record(int kind, int byte1, const float* xy) {
  // Each record is nine bytes: the kind, then either two 32-bit floats or one value byte followed
  // by zeros. The callers use kind 0 for colour, 1 for a move, 2 for a line to a point and 5 for
  // width.
  std::uint8_t b[9] = {static_cast<std::uint8_t>(kind)};
  if (xy) {
    const std::uint32_t x = std::bit_cast<std::uint32_t>(xy[0]), y = std::bit_cast<std::uint32_t>(xy[1]);
    // The shifts put the low byte first whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) b[1 + i] = static_cast<std::uint8_t>(x >> (8 * i)), b[5 + i] = static_cast<std::uint8_t>(y >> (8 * i));
  } else {
    b[1] = static_cast<std::uint8_t>(byte1);
  }
  return d2_ok(bfs_write(d2_out(), 9, b));
}
int d2_pic_begin() {
  // "Плюва 2.0" in Windows-1251.
  static const std::uint8_t kSignature[9] = {0xCF, 0xEB, 0xFE, 0xE2, 0xE0, ' ', '2', '.', '0'};
  // Header layout: signature at 0, title at 9, the world window as four floats at 89, background
  // at 105 and 106, colour at 107, and a zero at 108. Zero filling supplies the padding after a
  // short title.
  std::uint8_t head[109] = {};
  std::memcpy(head, kSignature, 9);
  const char* title = txt_load(5002);
  // The title field is 80 bytes, of which at most 79 are filled, so byte 88 stays zero and the
  // title is always terminated.
  if (title) std::memcpy(head + 9, title, std::min<std::size_t>(std::strlen(title), 79));
  const VP2_MAP& m = d2_run().map;
  const float w[4] = {static_cast<float>(m.wx0), static_cast<float>(m.wy0), static_cast<float>(m.wx1),
                      static_cast<float>(m.wy1)};
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(w[k]);
    for (int i = 0; i < 4; ++i) head[89 + 4 * k + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  const int background = draft_options.picture_background, colour = scene_state.ent_defaults.colour;
  head[105] = static_cast<std::uint8_t>(background), head[106] = static_cast<std::uint8_t>(background >> 8);
  head[107] = static_cast<std::uint8_t>(colour), head[108] = 0;
  return d2_ok(bfs_write(d2_out(), sizeof head, head)) ? 1 : 0;
}
// The first segment of a file always starts with a move.
bool d2_g_pic_started = false;
// Held as floats, the precision that goes into the file, so the exact comparison in d2_pic_line
// matches ends that were rounded in the same way.
float d2_g_pic_last[2] = {};
// A move is written only where the chain breaks; otherwise the line record continues from the
// previous point. The started flag matters because the last point survives from one file to the
// next.
void d2_pic_line(double x0, double y0, double x1, double y1) {
  const float a[2] = {static_cast<float>(x0), static_cast<float>(y0)}, b[2] = {static_cast<float>(x1), static_cast<float>(y1)};
  if (!d2_g_pic_started || a[0] != d2_g_pic_last[0] || a[1] != d2_g_pic_last[1]) d2_pic_record(1, 0, a);
  d2_pic_record(2, 0, b);
  d2_g_pic_started = true, d2_g_pic_last[0] = b[0], d2_g_pic_last[1] = b[1];
}

// --- fragment file
bool d2_frg_record(int a, int b, const double v[4]) {
  // A record is 28 bytes: two 16-bit integers, low byte first, then four six-byte reals at offsets
  // 4, 10, 16 and 22.
  std::uint8_t rec[28] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(b),
                          static_cast<std::uint8_t>(b >> 8)};
  for (int i = 0; i < 4; ++i) {
    double x = v[i];
    real48_convert(REAL48_FROM_DOUBLE, rec + 4 + 6 * i, &x);
  }
  return d2_ok(bfs_write(d2_out(), sizeof rec, rec));
}
// Writes the same world window twice, under second codes 16 and 18; the segments that follow carry
// the codes 1 and 1.
int d2_frg_begin() {
  const VP2_MAP& m = d2_run().map;
  const double w[4] = {m.wx0, m.wy0, m.wx1, m.wy1};
  return d2_frg_record(0, 16, w) && d2_frg_record(0, 18, w) ? 1 : 0;
}

// --- DXF
bool d2_dxf_section(const char* name) {
  return d2_ok(dxf_write_group(d2_out(), 0, dxf_entity_name(DXF_SECTION))) && d2_ok(dxf_write_group(d2_out(), 2, name));
}
int d2_dxf_begin() {
  // The dimensions with blocks, named "*D0", "*D1" … in the order they are written.
  DRAFT_RUN& r = d2_run();
  // The list has to be complete before the blocks section is written further down, since that
  // section comes ahead of the entities in the file.
  for (const DRAFT_PRIMITIVE& p : r.primitives)
    if (p.kind == OT_DIM && p.object && dxf_dimension_has_block(p.object)) r.dxf.dimensions.push_back(p.object);
  // The ENTITIES section is left open here: everything drawn goes into it, and d2_dxf_finish
  // closes it.
  return d2_ok(dxf_write_header(0)) && d2_ok(dxf_write_tables()) && d2_ok(dxf_write_blocks_section()) &&
                 d2_dxf_section("ENTITIES")
             ? 1
             : 0;
}
// Needs the text itself, the data of its font and at least one line. The font length is asked for
// only because the call returns it.
bool d2_text_writable(const ENT_HEADER* e) {
  const TEXT_REC& t = *static_cast<const TEXT_REC*>(ent_data(e));
  std::int32_t length = 0;
  return t.text && draft_font_bytes(t.font, &length) && !draft_text_lines(t.text).empty();
}
// The layer of an object's top-level owner; 0 without one.
int d2_top_layer(const ENT_HEADER* e) {
  while (e && e->owner) e = e->owner;
  // A top-level owner marked LAYER_NONE is treated like a missing object and gives layer 0.
  return e && e->layer != LAYER_NONE ? e->layer : 0;
}
// Colour and layer come from the run's context, so draft_out_set_colour and draft_out_take_layer
// must have been called before the entity they are meant for.
bool d2_dxf_head(int entity, int line_type = 0) {
  const DXF_EXPORT_CONTEXT& c = d2_run().dxf;
  return d2_ok(dxf_write_entity_head(entity, c.colour, c.layer, line_type));
}
// DXF pairs the codes of a point ten apart: x under 10 goes with y under 20, x under 11 with y
// under 21.
bool d2_dxf_xy(int code, double x, double y) {
  return d2_ok(dxf_write_group_real(d2_out(), code, x)) && d2_ok(dxf_write_group_real(d2_out(), code + 10, y));
}
bool d2_dxf_vertex(double x, double y) {
  const D_POINT p{x, y, 0};
  return d2_dxf_head(DXF_VERTEX) && d2_ok(dxf_write_group_point(d2_out(), 10, &p));
}
// Outside a polyline this is a LINE entity of its own. Inside one only the start becomes a vertex,
// because the end is the start of the next element; it is remembered for d2_dxf_polyline_end in
// case nothing follows.
void d2_dxf_line(double x0, double y0, double x1, double y1) {
  DXF_EXPORT_CONTEXT& c = d2_run().dxf;
  if (c.depth) {
    if (d2_dxf_vertex(x0, y0)) c.last_vertex = {x1, y1, 0};
    return;
  }
  if (d2_dxf_head(DXF_LINE)) d2_dxf_xy(10, x0, y0) && d2_dxf_xy(11, x1, y1);
}
// Depth is raised only once the required groups are written. If one of them fails it stays 0, and
// d2_dxf_polyline_end then writes no SEQEND.
void d2_dxf_polyline_begin(int colour, int width, bool closed) {
  DXF_EXPORT_CONTEXT& c = d2_run().dxf;
  BFS* s = d2_out();
  const D_POINT zero{0, 0, 0};
  // Group 66 set to 1 announces that vertices follow; group 70 set to 1 below marks the polyline
  // as closed.
  if (!d2_ok(dxf_write_entity_head(DXF_POLYLINE, colour, c.layer, 0)) || !d2_ok(dxf_write_group_int(s, 66, 1))) return;
  if (closed && !d2_ok(dxf_write_group_int(s, 70, 1))) return;
  if (!d2_ok(dxf_write_group_point(s, 10, &zero))) return;
  // Groups 40 and 41 are the start and end width, in tenths of the stored value: 5 is written as
  // 0.5. A width of 0 leaves both out.
  if (width && d2_ok(dxf_write_group_real(s, 40, width / 10.0))) d2_ok(dxf_write_group_real(s, 41, width / 10.0));
  c.depth = 1, c.closed = closed ? 1 : 0;
}
void d2_dxf_polyline_end() {
  DXF_EXPORT_CONTEXT& c = d2_run().dxf;
  if (!c.depth) return;
  c.depth = 0;
  // A closed polyline returns to its first vertex by itself, so only an open one needs the
  // remembered end: three elements give four vertices when open and three when closed.
  if (!c.closed && !d2_dxf_vertex(c.last_vertex.x, c.last_vertex.y)) return;
  d2_ok(dxf_write_group(d2_out(), 0, dxf_entity_name(DXF_SEQEND)));
}
// An arc inside a polyline: a vertex at its start with the bulge of its sweep.
void d2_dxf_arc_vertex(const DRAFT_CHAIN_ELEMENT& e) {
  // A bulge is the tangent of a quarter of the sweep, positive when counter-clockwise. A quarter
  // circle gives tan(22.5°) = 0.414, and the same arc walked backwards gives -0.414. Group 42 must
  // come straight after its vertex, as it belongs to that entity.
  DXF_EXPORT_CONTEXT& c = d2_run().dxf;
  const double sweep = e.reversed ? -e.primitive->arc.sweep : e.primitive->arc.sweep;
  const double bulge = std::tan(std::fabs(sweep) / 4);
  if (d2_dxf_vertex(e.s.x, e.s.y) && d2_ok(dxf_write_group_real(d2_out(), 42, sweep < 0 ? -bulge : bulge)))
    c.last_vertex = {e.e.x, e.e.y, 0};
}
double d2_degrees(double a) { return a * 180 / std::numbers::pi; }
// Line types share the LAYER_NONE marker with layers: an object without its own line type gives 0,
// as does a null object.
int d2_own_line_type(const ENT_HEADER* e) { return e && e->line_type != LAYER_NONE ? e->line_type : 0; }
void d2_dxf_primitive(const DRAFT_PRIMITIVE& p) {
  BFS* s = d2_out();
  switch (p.kind) {
    case OT_LINE:
      d2_dxf_line(p.line.start.x, p.line.start.y, p.line.end.x, p.line.end.y);
      break;
    case OT_CIRCLE:
      if (d2_dxf_head(DXF_CIRCLE, d2_own_line_type(p.object)) && d2_ok(dxf_write_group_point(s, 10, &p.arc.centre)))
        d2_ok(dxf_write_group_real(s, 40, p.arc.radius));
      break;
    case OT_ARC: {
      double a0 = d2_degrees(p.arc.start_angle), a1 = d2_degrees(p.arc.start_angle + p.arc.sweep);
      // A DXF arc runs counter-clockwise from group 50 to group 51, so a negative sweep has its
      // ends exchanged: start 90° with sweep -90° is written as 0 to 90.
      if (p.arc.sweep < 0) std::swap(a0, a1);
      if (d2_dxf_head(DXF_ARC) && d2_ok(dxf_write_group_point(s, 10, &p.arc.centre)) &&
          d2_ok(dxf_write_group_real(s, 40, p.arc.radius)) && d2_ok(dxf_write_group_real(s, 50, a0)))
        d2_ok(dxf_write_group_real(s, 51, a1));
      break;
    }
    case OT_TEXT:
      // A text without its font or its lines writes nothing.
      if (p.object && d2_text_writable(p.object)) d2_ok(dxf_write_text_as(p.object, &p.placement, d2_run().dxf.colour, d2_top_layer(p.object)));
      break;
    case OT_DIM:
      // The same block test as in d2_dxf_begin, so a dimension that was not collected for the
      // blocks section is not written as an entity either.
      if (p.object && d2_run().view && dxf_dimension_has_block(p.object))
        d2_ok(dxf_write_dimension_as(p.object, &d2_run().view->proj.to_view, d2_run().dxf.colour,
                                     d2_top_layer(p.object)));
      break;
    default: break;
  }
}
bool d2_dxf_text(double x, double y, const char* text, double height, int colour, int layer) {
  const D_POINT at{x, y, 0};
  return d2_ok(dxf_write_entity_head(DXF_TEXT, colour, layer, -1)) && d2_ok(dxf_write_group_point(d2_out(), 10, &at)) &&
         d2_ok(dxf_write_group(d2_out(), 1, text)) && d2_ok(dxf_write_group_real(d2_out(), 40, height));
}

// The projection label under the drawing: the direction of view in numbers
// and a tripod of the three axes as the view shows them.
void d2_dxf_label() {
  // Everything is sized from the drawing's height: the letter height d is a hundredth of it and
  // the tripod's arm is ten letters. A height of 200 gives d = 2 and arm = 20, with the text at
  // lo.x + 22, lo.y - 4.
  DRAFT_RUN& r = d2_run();
  const D_POINT lo = r.dxf.extents[0], hi = r.dxf.extents[1];
  double d = std::fabs(hi.y - lo.y) / 100;
  // A drawing with practically no height would give invisible letters and a zero arm, so a fixed 5
  // is used.
  if (d < geo_angle_tolerance) d = 5;
  const double arm = 10 * d;
  char x[TEXT_NUMBER_SIZE], y[TEXT_NUMBER_SIZE], z[TEXT_NUMBER_SIZE];
  const D_POINT n = r.dxf.normal;
  std::string text = std::string("Проекция: X=") + export_format_real(n.x, x) + "; Y=" + export_format_real(n.y, y) +
                     "; Z=" + export_format_real(n.z, z);
  if (text.size() > 255) text.resize(255);
  // The text needs only the normal, so it is written even without a view; the tripod needs the
  // view's matrix.
  if (!d2_dxf_text(lo.x + arm + d, lo.y - 2 * d, text.c_str(), d, -1, -1) || !r.view) return;
  // The origin and the tips of the three unit axes, taken through the view matrix with their depth
  // dropped.
  const D_POINT unit[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    D_POINT v;
    mat4_xform_point(&r.view->proj.to_view, &unit[i], &v);
    px[i] = v.x, py[i] = v.y;
  }
  const auto box = [&](double b[4]) {
    b[0] = *std::min_element(px, px + 4), b[1] = *std::min_element(py, py + 4);
    b[2] = *std::max_element(px, px + 4), b[3] = *std::max_element(py, py + 4);
  };
  double b[4];
  box(b);
  const double bw = b[2] - b[0], bh = b[3] - b[1];
  double k = 1;
  // Scales the projected axes so that their larger side equals the arm. A side within tolerance is
  // left out of the division, and with both that small the scale stays 1.
  if (bw > geo_tolerance && bh > geo_tolerance) k = std::min(arm / bh, arm / bw);
  else if (bw > geo_tolerance) k = arm / bw;
  else if (bh > geo_tolerance) k = arm / bh;
  for (int i = 0; i < 4; ++i) px[i] *= k, py[i] *= k;
  box(b);
  // Uses the box of the scaled points to put the tripod's left edge at lo.x and its bottom edge at
  // arm + 2d below the drawing, so its top stays clear of the drawing by at least 2d.
  const double sx = lo.x - b[0], sy = lo.y - arm - 2 * d - b[1];
  static const char* const kLetters[3] = {"X", "Y", "Z"};
  for (int i = 1; i <= 3 && r.write_ok; ++i) {
    const double x0 = px[0] + sx, y0 = py[0] + sy, x1 = px[i] + sx, y1 = py[i] + sy;
    d2_dxf_line(x0, y0, x1, y1);
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // An axis pointing along the view has no length on paper; it gets no letter, which also avoids
    // dividing by a zero len.
    if (std::fabs(dx) <= geo_tolerance && std::fabs(dy) <= geo_tolerance) continue;
    // The letter sits a quarter of its height beyond the tip. Text grows right and up from its
    // point, so for an axis going left or down it is moved back by a full letter.
    double tx = x1 + dx / len * d / 4, ty = y1 + dy / len * d / 4;
    if (dx < 0) tx -= d;
    if (dy < 0) ty -= d;
    d2_dxf_text(tx, ty, kLetters[i - 1], d, r.dxf.colour, r.dxf.layer);
  }
}

int d2_dxf_finish() {
  // The label consists of entities too, so it must be written before ENDSEC closes their section.
  if (draft_options.label) d2_dxf_label();
  return d2_ok(dxf_write_group(d2_out(), 0, dxf_entity_name(DXF_ENDSEC))) && d2_ok(dxf_write_group(d2_out(), 0, dxf_entity_name(DXF_EOF)))
             ? 1
             : 0;
}

// --- metafile: the records are mfout's
int d2_wmf_set_area(const double c1[2], const double c2[2], const double origin[2], const double size[2]) {
  int d[4];
  const double v[4] = {origin[0], origin[1], size[0], size[1]};
  for (int i = 0; i < 4; ++i) {
    if (!d2_fits16(std::trunc(v[i]))) return 0;
    // Taken as device units directly, with the fraction cut off; unlike the plotter there is no
    // conversion from millimetres.
    d[i] = static_cast<int>(v[i]);
  }
  DRAFT_RUN& r = d2_run();
  int w = 0, h = 0;
  if (!d2_fit_at_origin(&r.map, c1, c2, d, &w, &h)) return 0;
  MFOUT_STATE& m = mfout_state;
  // Clears whatever an earlier metafile left before the new map and size go in. The width scale
  // follows the larger side: 5940 units give 2.0.
  m = MFOUT_STATE{};
  m.map = r.map, m.width = w, m.height = h;
  m.width_scale = std::max(r.map.dx1, r.map.dy1) / 2970.0;
  return 1;
}
int d2_wmf_begin() {
  mfout_state.device_kind = 6;
  mfout_begin_records();
  return 1;
}
int d2_wmf_finish() {
  mfout_end_records(draft_options.frame);
  mfout_state.device_kind = 0;
  return 1;
}
int d2_wmf_write() {
  const MFOUT_STATE& m = mfout_state;
  const int rect[4] = {0, 0, m.width, m.height};
  // Cleared first so that a failure is reported to the user only when this write itself set an
  // error number. The state is reset after the write either way, since the writer still takes its
  // records and size from it.
  errno = 0;
  const int written = mfout_write_file(rect, mfout_metafile_bytes(), d2_run().path.c_str(), draft_options.placeable);
  if (!written && errno) file_say_not_written(d2_run().path.c_str(), errno);
  mfout_state = MFOUT_STATE{};
  return written;
}

// --- bitmap
constexpr std::uint8_t d2_kBaseRemap[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// Bytes in a row of 8-bit pixels, rounded up to a multiple of four as bitmaps require: 101 pixels
// take 104 bytes.
int d2_rst_stride(int w) { return (w * 8 + 31) / 32 * 4; }
int d2_rst_set_area(const double c1[2], const double c2[2], const double origin[2], const double size[2]) {
  int d[4];
  const double v[4] = {origin[0], origin[1], size[0], size[1]};
  for (int i = 0; i < 4; ++i) {
    if (!d2_fits16(std::trunc(v[i]))) return 0;
    d[i] = static_cast<int>(v[i]);
  }
  DRAFT_RUN& r = d2_run();
  return d2_fit_at_origin(&r.map, c1, c2, d, &r.width_px, &r.height_px);
}
int d2_rst_begin() {
  DRAFT_RUN& r = d2_run();
  r.pixels.assign(static_cast<std::size_t>(d2_rst_stride(r.width_px)) * r.height_px, draft_options.bitmap_background);
  return 1;
}
void d2_rst_pixel(int x, int y) {
  DRAFT_RUN& r = d2_run();
  // A point on the far edge of the window maps to the width or height itself, one past the last
  // pixel, and is pulled back: 200 becomes 199 in a width of 200. The clamp needs a non-empty
  // image, which d2_fit_at_origin ensures.
  x = std::clamp(x, 0, r.width_px - 1), y = std::clamp(y, 0, r.height_px - 1);
  // Only the first 16 colours go through the table, so colour 1 is stored as 4, while 16 and above
  // are stored unchanged.
  const std::uint8_t c = r.colour < 16 ? d2_kBaseRemap[r.colour] : r.colour;
  // Row 0 is the bottom one, matching both the y of d2_device_ends and the row order of a bitmap
  // with positive height, so d2_rst_write can copy the buffer as it is.
  r.pixels[static_cast<std::size_t>(y) * d2_rst_stride(r.width_px) + x] = c;
}
void d2_rst_line(double x0, double y0, double x1, double y1) {
  int p[4];
  if (!d2_device_ends(x0, y0, x1, y1, p)) return;
  // Every step but the last point, as the system's line stepper does.
  const int dx = p[2] - p[0], dy = p[3] - p[1], n = std::max(std::abs(dx), std::abs(dy));
  // One pixel for each step along the longer side: from 0,0 to 4,2 it sets 0,0, 1,1, 2,1 and 3,2.
  // The end 4,2 is left for a following segment. n is not zero because coinciding ends were turned
  // away above.
  for (int i = 0; i < n; ++i)
    d2_rst_pixel(p[0] + static_cast<int>(std::lround(static_cast<double>(dx) * i / n)),
              p[1] + static_cast<int>(std::lround(static_cast<double>(dy) * i / n)));
  d2_run().last[0] = static_cast<std::int16_t>(p[2]), d2_run().last[1] = static_cast<std::int16_t>(p[3]);
}
int d2_rst_write() {
  DRAFT_RUN& r = d2_run();
  DIB* dib = dib_create(8, r.width_px, r.height_px);
  if (!dib) return 0;
  dib->biClrUsed = 256;
  std::uint8_t* table = dib_colour_table(dib);
  for (int i = 0; i < 256; ++i) {
    // Bitmap colour tables hold blue, green, red and a zero byte, so the three parts are taken
    // from the top down.
    const std::uint32_t rgb = pal_index_to_rgb_impl(i);  // 0x00BBGGRR
    table[4 * i] = static_cast<std::uint8_t>(rgb >> 16), table[4 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    table[4 * i + 2] = static_cast<std::uint8_t>(rgb), table[4 * i + 3] = 0;
  }
  // Copies the whole buffer at once, which relies on d2_rst_stride giving the same row length as
  // the bitmap's own.
  std::memcpy(dib_bits(dib), r.pixels.data(), r.pixels.size());
  const int written = dib_write_file(dib, r.path.c_str());
  VFree(dib);
  return written ? 1 : 0;
}

// --- scene objects
// The path a polyline of the scene output is building; null outside one.
ENT_HEADER* g_scene_path = nullptr;
// Takes over the new object. Null stands for a failed allocation or copy and fails the run, so
// callers can pass their result on untested. While a path is open the object becomes its member,
// otherwise it goes into the run's object list.
void d2_scene_add(ENT_HEADER* e) {
  DRAFT_RUN& r = d2_run();
  if (!e) {
    r.write_ok = 0;
    return;
  }
  e->colour = static_cast<std::uint8_t>(r.dxf.colour);
  // A negative layer means none was set for the run, and the object keeps the one it was allocated
  // with.
  if (r.dxf.layer >= 0) e->layer = static_cast<std::uint8_t>(r.dxf.layer);
  if (g_scene_path) {
    e->owner = g_scene_path;
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(g_scene_path)->members, e);
  } else {
    lst_append_in_slot(1, r.objects, e);
  }
}
// The path stays out of the object list until d2_scene_polyline_end, so until then g_scene_path is
// the only hold on it. Its placement is the identity because the members are already in drawing
// coordinates.
void d2_scene_polyline_begin(int colour) {
  ENT_HEADER* p = obj_alloc(OT_PATH);
  if (!p) {
    d2_run().write_ok = 0;
    return;
  }
  MAT4& m = ent_data_as<COMPOSITE_DATA>(p)->placement;
  m = MAT4{};
  m[0] = m[5] = m[10] = m[15] = 1;
  p->colour = static_cast<std::uint8_t>(colour);
  g_scene_path = p;
}
void d2_scene_polyline_end() {
  ENT_HEADER* p = g_scene_path;
  if (!p) return;
  g_scene_path = nullptr;
  COMPOSITE_DATA* d = ent_data_as<COMPOSITE_DATA>(p);
  // A path that received no members is destroyed instead of added. Otherwise its box is computed
  // now, when all its members are in.
  if (!d->members.first) {
    obj_destroy(p, nullptr);
    return;
  }
  obj_extents(p, &d->box[0], &d->box[1]);
  lst_append_in_slot(1, d2_run().objects, p);
}
void d2_scene_line(double x0, double y0, double x1, double y1) {
  ENT_HEADER* e = obj_alloc(OT_LINE);
  if (e) *ent_data_as<LINE_DATA>(e) = LINE_DATA{{x0, y0, 0}, {x1, y1, 0}};
  d2_scene_add(e);
}
void d2_scene_primitive(const DRAFT_PRIMITIVE& p) {
  switch (p.kind) {
    case OT_LINE: d2_scene_line(p.line.start.x, p.line.start.y, p.line.end.x, p.line.end.y); break;
    case OT_CIRCLE: {
      ENT_HEADER* e = obj_alloc(OT_CIRCLE);
      if (e) *ent_data_as<CIRCLE_DATA>(e) = p.arc;
      d2_scene_add(e);
      break;
    }
    case OT_ARC: {
      ENT_HEADER* e = obj_alloc(OT_ARC);
      if (e) *ent_data_as<ARC_DATA>(e) = p.arc;
      d2_scene_add(e);
      break;
    }
    case OT_TEXT:
    case OT_DIM: {
      // A copy of the object moved into the drawing plane.
      if (!p.object) break;
      ENT_HEADER* copy = nullptr;
      if (!obj_copy_tree(p.object, &copy, 0, nullptr) || !copy) {
        // Passing null is how a failed copy is reported: it clears write_ok and adds nothing.
        d2_scene_add(nullptr);
        break;
      }
      bool moved = true;
      // A text takes the placement already worked out for the primitive; a dimension is
      // transformed by the view matrix and so fails without a view.
      if (p.kind == OT_TEXT) static_cast<TEXT_REC*>(ent_data(copy))->placement = p.placement;
      else moved = d2_run().view && dim_transform(static_cast<DIM_REC*>(ent_data(copy)), &d2_run().view->proj.to_view);
      if (!moved) {
        obj_destroy(copy, nullptr);
        copy = nullptr;
      }
      d2_scene_add(copy);
      break;
    }
    default: break;
  }
}

}  // namespace

// First step of a run, followed by draft_out_begin, the drawing calls, draft_out_finish and
// draft_out_write_file. It must come first because the headers and the bitmap's buffer are made
// from the map and size set here.
int draft_out_set_area(const double c1[2], const double c2[2], const double origin[2], const double size[2]) {
  DRAFT_RUN& r = d2_run();
  if (!(c2[0] - c1[0] > 0) || !(c2[1] - c1[1] > 0)) return 0;
  switch (r.code) {
    case DRAFT_PLOT: return d2_plot_set_area(c1, c2, origin, size);
    case DRAFT_METAFILE: return d2_wmf_set_area(c1, c2, origin, size);
    case DRAFT_BITMAP: return d2_rst_set_area(c1, c2, origin, size);
    case DRAFT_DXF:
      r.dxf.extents[0] = {std::min(c1[0], c2[0]), std::min(c1[1], c2[1]), 0};
      r.dxf.extents[1] = {std::max(c1[0], c2[0]), std::max(c1[1], c2[1]), 0};
      return metafile_rect_init(&r.map, c1, c2);
    case DRAFT_SCENE:
      // Also names the list that finished objects are appended to; d2_scene_add relies on it being
      // set.
      r.objects = &scene_state.scene_selection;
      return metafile_rect_init(&r.map, c1, c2);
    default: return metafile_rect_init(&r.map, c1, c2);
  }
}

int draft_out_begin() {
  DRAFT_RUN& r = d2_run();
  d2_g_pic_started = false;
  switch (r.code) {
    case DRAFT_PLOT: return d2_ok(d2_plot_text(kPlotBegin)) ? 1 : 0;
    case DRAFT_PICTURE: return d2_pic_begin();
    case DRAFT_FRAGMENT: return d2_frg_begin();
    case DRAFT_DXF: return d2_dxf_begin();
    case DRAFT_METAFILE: return d2_wmf_begin();
    case DRAFT_BITMAP: return d2_rst_begin();
    case DRAFT_SCENE:
      // Setting a colour or width during a scene run overwrites the scene's own defaults, so they
      // are kept here for draft_out_restore_attrs.
      r.kept_colour = scene_state.ent_defaults.colour, r.kept_width = scene_state.ent_defaults.line_width;
      r.attrs_kept = true;
      return 1;
    default: return 0;
  }
}

// The map given is used by the metafile alone. The plotter and bitmap convert through the run's
// map, and the other outputs store the coordinates as they come.
void draft_out_segment(const VP2_MAP* map, double x0, double y0, double x1, double y1) {
  switch (d2_run().code) {
    case DRAFT_PLOT: d2_plot_line(x0, y0, x1, y1); break;
    case DRAFT_PICTURE: d2_pic_line(x0, y0, x1, y1); break;
    case DRAFT_FRAGMENT: {
      const double v[4] = {x0, y0, x1, y1};
      d2_frg_record(1, 1, v);
      break;
    }
    case DRAFT_DXF: d2_dxf_line(x0, y0, x1, y1); break;
    case DRAFT_METAFILE: mfout_line(map, x0, y0, x1, y1); break;
    case DRAFT_BITMAP: d2_rst_line(x0, y0, x1, y1); break;
    case DRAFT_SCENE: d2_scene_line(x0, y0, x1, y1); break;
    default: break;
  }
}

// Returns the previous colour so that a caller can put it back. The bitmap needs no case of its
// own, as d2_rst_pixel reads the run's colour for each pixel.
int draft_out_set_colour(int colour) {
  DRAFT_RUN& r = d2_run();
  const int was = r.colour;
  r.colour = static_cast<std::uint8_t>(colour);
  switch (r.code) {
    // Pens count from 1, since pen 0 would put the pen away: colour 0 selects SP1.
    case DRAFT_PLOT: d2_ok(d2_plot_text("SP" + std::to_string(colour + 1) + ";")); break;
    // The picture file keeps only the low four bits, so colour 18 is written as 2.
    case DRAFT_PICTURE: d2_pic_record(0, colour & 15, nullptr); break;
    case DRAFT_DXF: r.dxf.colour = static_cast<std::int16_t>(colour); break;
    case DRAFT_METAFILE: mfout_set_colour(colour); break;
    case DRAFT_SCENE:
      scene_state.ent_defaults.colour = static_cast<std::uint8_t>(colour);
      r.dxf.colour = static_cast<std::int16_t>(colour);
      break;
    default: break;
  }
  return was;
}

void draft_out_set_width(int width) {
  DRAFT_RUN& r = d2_run();
  r.width = static_cast<std::uint8_t>(width);
  switch (r.code) {
    case DRAFT_PICTURE: d2_pic_record(5, width, nullptr); break;
    case DRAFT_METAFILE: mfout_set_width(width); break;
    case DRAFT_SCENE: scene_state.ent_defaults.line_width = static_cast<std::uint8_t>(width); break;
    default: break;
  }
}

// Whole primitives are written only to the DXF file and the scene, but the count goes up for any
// output as long as no write has failed.
void draft_out_primitive(const DRAFT_PRIMITIVE& p) {
  if (!d2_run().write_ok) return;
  ++d2_run().count;
  if (d2_run().code == DRAFT_DXF) d2_dxf_primitive(p);
  else if (d2_run().code == DRAFT_SCENE) d2_scene_primitive(p);
}

int draft_out_finish() {
  switch (d2_run().code) {
    case DRAFT_PLOT: return d2_ok(d2_plot_text(kPlotFinish)) ? 1 : 0;
    case DRAFT_DXF: return d2_dxf_finish();
    case DRAFT_METAFILE: return d2_wmf_finish();
    case DRAFT_SCENE: draft_out_restore_attrs(); return 1;
    default: return 1;
  }
}

// Can be called again without harm: the path pointer and the kept flag are both cleared, so the
// defaults are put back once. An open path is destroyed here because no list holds it yet.
void draft_out_restore_attrs() {
  DRAFT_RUN& r = d2_run();
  if (g_scene_path) obj_destroy(g_scene_path, nullptr);  // a path left open by a failed run
  g_scene_path = nullptr;
  if (!r.attrs_kept) return;
  scene_state.ent_defaults.colour = r.kept_colour, scene_state.ent_defaults.line_width = r.kept_width;
  r.attrs_kept = false;
}

// Sets the layer and line type for the entities that follow; the other outputs ignore it.
void draft_out_take_layer(const ENT_HEADER* object) {
  DRAFT_RUN& r = d2_run();
  if (r.code != DRAFT_DXF) return;
  r.dxf.layer = static_cast<std::int16_t>(d2_top_layer(object));
  r.dxf.line_type = d2_own_line_type(object);
}

void draft_out_polyline_begin(const DRAFT_CHAIN_ELEMENT& first, bool closed) {
  DRAFT_RUN& r = d2_run();
  if (!r.write_ok) return;
  const int colour = r.monochrome ? 0 : first.primitive->colour;
  if (r.code == DRAFT_DXF) {
    int width = first.primitive->width;
    // A path's own line width, when not zero, wins over that of its first primitive.
    if (first.primitive->path && first.primitive->path->line_width) width = first.primitive->path->line_width;
    // A path's polyline lies on the path's layer and takes its line type.
    if (first.primitive->path) draft_out_take_layer(first.primitive->path);
    d2_dxf_polyline_begin(colour, width, closed);
  } else if (r.code == DRAFT_SCENE) {
    d2_scene_polyline_begin(colour);
  }
}

// The DXF side writes the ends in the direction of the chain, e.s to e.e. The scene side copies
// the primitive in its own direction and marks it as reversed instead.
void draft_out_polyline_element(const DRAFT_CHAIN_ELEMENT& e) {
  DRAFT_RUN& r = d2_run();
  if (!r.write_ok) return;
  ++r.count;
  const DRAFT_PRIMITIVE& p = *e.primitive;
  if (r.code == DRAFT_DXF) {
    if (p.kind == OT_ARC) d2_dxf_arc_vertex(e);
    else d2_dxf_line(e.s.x, e.s.y, e.e.x, e.e.y);
  } else if (r.code == DRAFT_SCENE) {
    ENT_HEADER* m = obj_alloc(p.kind == OT_ARC ? OT_ARC : OT_LINE);
    if (m && p.kind == OT_ARC) *ent_data_as<ARC_DATA>(m) = p.arc;
    else if (m) *ent_data_as<LINE_DATA>(m) = p.line;
    if (m && e.reversed) m->flags2 |= ENT2_REVERSED_PATH;
    // d2_scene_add takes its colour from the run's context, so the element's colour is lent to it
    // for one call and the earlier one put back.
    const std::int16_t kept = r.dxf.colour;
    r.dxf.colour = r.monochrome ? 0 : p.colour;
    d2_scene_add(m);
    r.dxf.colour = kept;
  }
}

// Runs even after a failed write, so that an open polyline or path is always brought to an end;
// both helpers do nothing when none is open.
void draft_out_polyline_end() {
  if (d2_run().code == DRAFT_DXF) d2_dxf_polyline_end();
  else if (d2_run().code == DRAFT_SCENE) d2_scene_polyline_end();
}

// Only the metafile and the bitmap are built in memory and written here. The stream outputs were
// written as they were drawn, and the scene has no file, so both simply succeed.
int draft_out_write_file() {
  d2_run().file_started = true;
  switch (d2_run().code) {
    case DRAFT_METAFILE: return d2_wmf_write();
    case DRAFT_BITMAP: return d2_rst_write();
    default: return 1;
  }
}
