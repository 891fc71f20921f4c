/*
 * Reads four simple formats into scene objects: STL triangles (text or binary), plotter commands,
 * 9-byte picture records and point grids. STL and grids feed triangles to a TRIMESH_ACC, which is
 * begun, filled and then finished or aborted. Plotter and picture files instead keep a pen
 * position and a current colour, and hand each line, arc or circle to import_add_element. STL is
 * read twice, because the centre and the tolerance must be known before the first triangle is
 * added. The import functions return the number of objects made.
 */
#include "exchange/import/small_imports.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "exchange/import/text_lines.h"
#include "frame/bars/progress.h"
#include "geom/import/trimesh_acc.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/import/dxf_polylines.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"

namespace {

constexpr int kNotKind = 301, kBadLine = 302, kEndInGrid = 303, kNoTriangle = 304;
constexpr int kUnknownFile = 12576, kTitlePlt = 5177, kTitleAscii = 5178, kTitleBinary = 5179;
// Size of one plotter step in drawing units: a move of 1000 steps becomes 24.88.
constexpr double kPlotterUnit = 0.02488;
constexpr double kTurn = 6.2831855;
constexpr double kEmptyBox = 1e35;

// Measures by seeking to -1 and asking for the position there, then returns to where the caller
// was, so it can be used between reads.
std::uint32_t si_file_size(BFS* s) {
  const std::uint32_t here = bfs_tell(s);
  bfs_seek(s, -1);
  const std::uint32_t size = bfs_tell(s);
  bfs_seek(s, here);
  return size;
}

// Builds the value from the lowest byte up, so the result doesn't depend on the byte order of the
// machine: 00 00 80 3F gives 1.0.
float si_float(const std::uint8_t* b) {
  const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                          static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return std::bit_cast<float>(u);
}

// --- STL -------------------------------------------------------------------

// One facet's three vertices: 1, 0 at the end of the list, -1 on an error (reported).
class StlFacets {
 public:
  StlFacets(BFS* s, bool binary) : s_(s), binary_(binary) {}
  int next(D_POINT v[3]) { return binary_ ? next_binary(v) : next_ascii(v); }
  // Behind the header: 1, or 0 when the file is of no known kind (reported).
  int start() {
    // The facets begin behind the 80-byte header and the 4-byte facet count. The count isn't read;
    // facets are taken until the data ends.
    if (binary_) return bfs_seek(s_, 84);
    // The caller has already consumed bytes to tell text from binary, so text starts again from
    // the top. The second line read here belongs to the first facet, which does no harm:
    // next_ascii looks only for "outer loop".
    bfs_seek(s_, 0);
    std::string a, b;
    if (!imp_read_line(s_, a) || !imp_read_line(s_, b) || a.find("solid") == std::string::npos ||
        b.find("facet normal") == std::string::npos) {
      msg_show(kUnknownFile, nullptr, 0);
      return 0;
    }
    return 1;
  }

 private:
  int next_binary(D_POINT v[3]) {
    std::uint8_t b[50];
    const std::uint32_t got = bfs_read(s_, b, 50);
    // Nothing left exactly at a facet boundary is the normal end of the list.
    if (got == 0) return 0;
    // A last facet without its attribute bytes is not taken.
    if (got >= 48 && got < 50) return 0;
    // A remainder too short to hold the three vertices is an error, not an end: 30 bytes left over
    // rejects the file, 48 or 49 merely end it.
    if (got < 48) {
      exchange_import_error(kNotKind, 0);
      return -1;
    }
    for (int k = 0; k < 3; ++k) {
      // Skips the 12 bytes of the normal, which isn't used. The vertices start at bytes 12, 24 and
      // 36, and the last one ends at 48.
      const std::uint8_t* p = b + 12 + 12 * k;
      v[k] = {si_float(p), si_float(p + 4), si_float(p + 8)};
    }
    return 1;
  }
  int next_ascii(D_POINT v[3]) {
    std::string line;
    for (;;) {
      // Running out of lines here is the normal end. Closing lines of the previous facet and of
      // the solid are passed over by the same search.
      if (!imp_read_line(s_, line)) return 0;
      if (line.find("outer loop") != std::string::npos) break;
    }
    // k advances only when a vertex is stored, so blank lines between vertices don't use up a
    // turn.
    for (int k = 0; k < 3;) {
      if (!imp_read_line(s_, line)) {
        exchange_import_error(kNotKind, 0);
        return -1;
      }
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      const std::size_t at = line.find("vertex");
      double xyz[3];
      // Room for one number more than a vertex has, so that a line with four numbers fails the
      // test for exactly three.
      int count = 4;
      double four[4];
      // Takes what follows "vertex" and one separator. The length test matters because substr
      // throws when its start lies beyond the end of the string, as with a line that stops right
      // after "vertex".
      const std::string numbers = at == std::string::npos || at + 7 > line.size() ? std::string() : line.substr(at + 7);
      if (at == std::string::npos || !text_parse_number_list(numbers.c_str(), four, &count) || count != 3) {
        exchange_import_error(kNotKind, 0);
        return -1;
      }
      for (int i = 0; i < 3; ++i) xyz[i] = four[i];
      v[k++] = {xyz[0], xyz[1], xyz[2]};
    }
    return 1;
  }

  BFS* s_;
  bool binary_;
};

// Grows the box to take in p. fmin and fmax ignore a NaN operand, so such a coordinate leaves the
// bounds as they were.
void si_box_add(D_POINT box[2], const D_POINT& p) {
  box[0] = {std::fmin(box[0].x, p.x), std::fmin(box[0].y, p.y), std::fmin(box[0].z, p.z)};
  box[1] = {std::fmax(box[1].x, p.x), std::fmax(box[1].y, p.y), std::fmax(box[1].z, p.z)};
}

// --- Plotter files ---------------------------------------------------------

// A whole number ended by ';', ',' or a blank (at most 80 characters); its
// end character (-1 at the end of the file). *empty when no digit came.
int plt_number(BFS* s, std::int16_t* out, bool* empty) {
  // The end character is consumed, so callers must look at the returned value to know whether the
  // command is already over. Conversion stops at the first character that doesn't fit: "12.7"
  // gives 12.
  std::string t;
  int c = imp_next_byte(s);
  while (c == ' ') c = imp_next_byte(s);
  while (c >= 0 && c != ';' && c != ',' && c != ' ' && t.size() < 80) {
    t.push_back(static_cast<char>(c));
    c = imp_next_byte(s);
  }
  *empty = t.find_first_of("0123456789") == std::string::npos;
  *out = static_cast<std::int16_t>(std::strtol(t.c_str(), nullptr, 10));
  return c;
}

// Consumes the rest of a command with its ';' or ':'. It must not be called once the ';' has been
// read, or it would swallow the next command; hence the tests on the end character in plt_import.
void plt_skip_command(BFS* s) {
  for (int c = imp_next_byte(s); c >= 0 && c != ';' && c != ':'; c = imp_next_byte(s)) {
  }
}

// --- Point grids -----------------------------------------------------------

// The next line with three numbers: 1, 0 at the end of the file, -1 when
// the line holds anything else.
int grid_line(BFS* s, std::int32_t* line, double out[3], bool skip_empty) {
  std::string text;
  for (;;) {
    if (!imp_read_line(s, text)) return 0;
    // Skipped blank lines count too, so the number in an error report matches the line in the
    // file.
    ++*line;
    if (!skip_empty || text.find_first_not_of(" \t") != std::string::npos) break;
  }
  int count = 4;
  double v[4];
  if (!text_parse_number_list(text.c_str(), v, &count) || count != 3) return -1;
  for (int k = 0; k < 3; ++k) out[k] = v[k];
  return 1;
}

}  // namespace

// The first pass checks the facets and finds their box; the second builds the mesh around the
// origin, and the finished objects are then moved back to the box centre.
std::int32_t stl_import(BFS* stream, ENT_LIST* list, const MAT4* import_matrix) {
  stream->quiet_eof = 1;
  std::uint8_t head[80];
  const std::uint32_t got = bfs_read(stream, head, 80);
  // A line end within the first 80 bytes means text, and so does a file shorter than 80 bytes.
  const bool binary = got == 80 && !std::memchr(head, '\r', 80) && !std::memchr(head, '\n', 80);
  StlFacets facets(stream, binary);
  if (!facets.start()) return 0;
  const std::uint32_t start = bfs_tell(stream);
  const int level =
      progress_begin(txt_load(binary ? kTitleBinary : kTitleAscii), static_cast<std::int32_t>(si_file_size(stream)), nullptr);
  // Closes the progress display if a valid level was opened. Every return after progress_begin has
  // to pass through here.
  auto done = [&](std::int32_t r) {
    if (level >= 0 && level < 6) progress_end(level, 0);
    return r;
  };
  // Starts inside out, so the first vertex replaces both corners.
  D_POINT box[2] = {{kEmptyBox, kEmptyBox, kEmptyBox}, {-kEmptyBox, -kEmptyBox, -kEmptyBox}};
  D_POINT v[3];
  int r;
  std::int32_t count = 0;
  while ((r = facets.next(v)) == 1) {
    for (const D_POINT& p : v) si_box_add(box, p);
    if (++count % 4096 == 0 && level >= 0) progress_step(level, static_cast<std::int32_t>(bfs_tell(stream)));
  }
  // A bad facet or an empty file stops here, before anything has been added to the list.
  if (r < 0 || count == 0) return done(0);
  const D_POINT centre{(box[0].x + box[1].x) / 2, (box[0].y + box[1].y) / 2, (box[0].z + box[1].z) / 2};
  MAT4 scale;
  if (import_matrix) scale = *import_matrix;
  else mat4_identity(&scale);
  // Applies the matrix about the box centre, which therefore keeps its place. With a scale of 2
  // and x from 100 to 110, the centre is 105: 100 becomes -5, then -10, and ends at 95 after the
  // final move.
  auto work = [&](D_POINT p) {
    p = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
    mat4_xform_point(&scale, &p, &p);
    return p;
  };
  const D_POINT lo = work(box[0]), hi = work(box[1]);
  // Set from the transformed box before any triangle is added, so the tolerance fits the size the
  // mesh will really have.
  geo_set_tolerance_by_extents(&lo, &hi);

  bfs_seek(stream, start);
  // For text, start() rewinds and reads the two heading lines again, arriving at the same place.
  // For binary the seek is enough.
  if (!binary) facets.start();
  TRIMESH_ACC acc;
  if (!trimesh_begin(&acc)) return done(0);
  const std::int32_t before = list->count;
  // Remembers the old end of the list, so that only objects added by this import are moved. Null
  // means the list was empty and the walk starts at its first object.
  ENT_HEADER* last = list->last;
  while ((r = facets.next(v)) == 1) {
    D_POINT a = work(v[0]), b = work(v[1]), c = work(v[2]);
    // A refused triangle ends the reading, but the triangles gathered so far are still finished
    // into the list.
    if (!trimesh_add_triangle_pts(&a, &b, &c, &acc, 2, 2, 2)) {
      exchange_import_error(kNoTriangle, 0);
      break;
    }
  }
  trimesh_finish(&acc, list);
  MAT4 place;
  mat4_identity(&place);
  mat4_translate(&place, &centre);
  for (ENT_HEADER* e = last ? last->links[0].next : list->first; e; e = e->links[0].next) obj_transform_tree(e, &place);
  return done(list->count - before);
}

std::int32_t plt_import(BFS* stream, ENT_LIST* list, int collect) {
  stream->quiet_eof = 1;
  const int level = progress_begin(txt_load(kTitlePlt), static_cast<std::int32_t>(si_file_size(stream)), nullptr);
  std::int16_t pen[2] = {0, 0};
  int colour = 15;
  std::int32_t made = 0;
  for (;;) {
    int c1 = imp_next_byte(stream);
    while (c1 == '\r' || c1 == '\n' || c1 == ' ' || c1 == ';') c1 = imp_next_byte(stream);
    if (c1 < 0) break;
    const int c2 = imp_next_byte(stream);
    if (c2 < 0) break;
    const char cmd[3] = {static_cast<char>(std::toupper(c1)), static_cast<char>(std::toupper(c2)), 0};
    if (!std::strcmp(cmd, "PU") || !std::strcmp(cmd, "PD")) {
      std::int16_t x, y;
      bool empty_x, empty_y;
      int end = plt_number(stream, &x, &empty_x);
      // "PU;" or "PD;" without coordinates draws nothing and leaves the pen where it is.
      if (empty_x) {
        if (end != ';' && end >= 0) plt_skip_command(stream);
        continue;
      }
      if (end == ';' || end < 0) continue;
      end = plt_number(stream, &y, &empty_y);
      // One coordinate pair is used per command; whatever follows it is skipped.
      if (end != ';' && end >= 0) plt_skip_command(stream);
      // Only a pen that is down and really moves makes a line, so no line of zero length is
      // created. The position is updated below in either case.
      if (cmd[1] == 'D' && (x != pen[0] || y != pen[1])) {
        const LINE_DATA l{{pen[0] * kPlotterUnit, pen[1] * kPlotterUnit, 0}, {x * kPlotterUnit, y * kPlotterUnit, 0}};
        // A failure ends the import but not the function: the lines made so far are kept and
        // counted, and the progress display is still closed.
        if (!import_add_element(OT_LINE, colour, &l, list, &import_elements, collect)) break;
        ++made;
      }
      pen[0] = x;
      pen[1] = y;
    } else if (!std::strcmp(cmd, "SP")) {
      std::int16_t n;
      bool empty;
      const int end = plt_number(stream, &n, &empty);
      if (end != ';' && end >= 0) plt_skip_command(stream);
      // Pens from 1 up map to colours 0 to 15 and repeat: pen 1 gives 0, pen 16 gives 15, pen 17
      // gives 0 again. Pen 0, a negative pen or a missing number gives 15.
      colour = n >= 1 ? (n - 1) % 16 : 15;
    } else {
      plt_skip_command(stream);
    }
    if (made % 1024 == 0 && level >= 0) progress_step(level, static_cast<std::int32_t>(bfs_tell(stream)));
  }
  if (level >= 0 && level < 6) progress_end(level, 0);
  return made;
}

std::int32_t pic_import(BFS* stream, ENT_LIST* list, int collect) {
  stream->quiet_eof = 1;
  static const std::uint8_t kWin[9] = {0xCF, 0xEB, 0xFE, 0xE2, 0xE0, ' ', '2', '.', '0'};
  static const std::uint8_t kDos[9] = {0x8F, 0xAB, 0xEE, 0xA2, 0xA0, ' ', '2', '.', '0'};
  std::uint8_t head[109];
  if (bfs_read(stream, head, sizeof head) != sizeof head ||
      (std::memcmp(head, kWin, 9) != 0 && std::memcmp(head, kDos, 9) != 0)) {
    exchange_import_error(kNotKind, 0);
    return 0;
  }
  const int by_default = head[107] | head[108] << 8;
  // Colours 0 to 239 are valid; a larger value falls back to the scene's default colour.
  const int default_colour = by_default >= 0 && by_default <= 239 ? by_default : scene_state.ent_defaults.colour;
  int colour = default_colour;
  float pen[2] = {0, 0};
  D_POINT arc_end{}, arc_centre{};
  int arc_step = 0;
  std::int32_t made = 0;
  // Angle of p seen from c, brought from atan2's range of -pi to pi into one turn counted from 0.
  auto polar = [](const D_POINT& p, const D_POINT& c) {
    double a = std::atan2(p.y - c.y, p.x - c.x);
    if (a < 0) a += kTurn;
    return a;
  };
  // Each record is an operation byte and 8 bytes of data: two floats, or for operation 0 a 16-bit
  // colour. A short record or an operation above 5 ends the reading, and what was made is kept.
  std::uint8_t r[9];
  while (bfs_read(stream, r, 9) == 9) {
    const int op = r[0];
    if (op > 5) break;
    const float x = si_float(r + 1), y = si_float(r + 5);
    const D_POINT at{x, y, 0}, here{pen[0], pen[1], 0};
    bool ok = true;
    // An arc needs three records of operation 3 in a row: end point, centre, then radius in x. Any
    // other operation drops a partly read arc.
    if (op != 3) arc_step = 0;
    switch (op) {
      case 0: {
        const int c = r[1] | r[2] << 8;
        colour = c == 65535 || c > 239 ? default_colour : c;
        break;
      }
      case 1:
        pen[0] = x, pen[1] = y;
        break;
      case 2: {
        const LINE_DATA l{here, at};
        ok = import_add_element(OT_LINE, colour, &l, list, &import_elements, collect) != 0;
        made += ok;
        pen[0] = x, pen[1] = y;
        break;
      }
      case 3:
        if (arc_step == 0) {
          arc_end = at;
          arc_step = 1;
        } else if (arc_step == 1) {
          arc_centre = at;
          arc_step = 2;
        } else {
          arc_step = 0;
          // A negative radius: the same arc counter-clockwise from the end to the pen.
          const bool reversed = x < 0;
          const D_POINT from = reversed ? arc_end : here, to = reversed ? here : arc_end;
          ARC_DATA a{};
          a.radius = std::fabs(x);
          a.normal = {0, 0, 1};
          a.centre = arc_centre;
          a.start_angle = polar(from, arc_centre);
          double end = polar(to, arc_centre);
          // Keeps the sweep from being negative when the arc crosses angle 0: from 270 to 90
          // degrees, the end becomes 450 and the sweep 180.
          if (end < a.start_angle) end += kTurn;
          a.sweep = end - a.start_angle;
          // The end points are computed from the radius and angles, not copied from the records,
          // so they lie on the circle even if the file's points are slightly off it.
          a.start = {arc_centre.x + a.radius * std::cos(a.start_angle), arc_centre.y + a.radius * std::sin(a.start_angle), 0};
          a.end = {arc_centre.x + a.radius * std::cos(end), arc_centre.y + a.radius * std::sin(end), 0};
          ok = import_add_element(OT_ARC, colour, &a, list, &import_elements, collect) != 0;
          made += ok;
          if (!reversed) pen[0] = static_cast<float>(arc_end.x), pen[1] = static_cast<float>(arc_end.y);
        }
        break;
      case 4: {
        CIRCLE_DATA c{};
        c.centre = at;
        c.normal = {0, 0, 1};
        // The circle passes through the pen position: pen (3, 4) and centre (0, 0) give radius 5.
        // The pen doesn't move.
        c.radius = std::hypot(pen[0] - x, pen[1] - y);
        ok = import_add_element(OT_CIRCLE, colour, &c, list, &import_elements, collect) != 0;
        made += ok;
        break;
      }
      default:
        break;
    }
    if (!ok) return 0;
  }
  return made;
}

// Reads one mesh: a heading of rows, columns and colour, then rows times columns lines of one
// point each. Null stands for the end of the file, which isn't reported, as well as for a failure.
// The caller owns the returned object, which is in no list.
ENT_HEADER* grid_read_mesh(BFS* stream, std::int32_t* line) {
  double head[3];
  int r = grid_line(stream, line, head, true);
  if (r == 0) return nullptr;
  // A strip needs at least two rows and two columns. The limit on the product is tested on the
  // doubles, before they are converted to integers and used as sizes.
  if (r < 0 || head[0] < 2 || head[1] < 2 || head[0] * head[1] > 1e8) {
    exchange_import_error(kBadLine, *line);
    return nullptr;
  }
  const auto rows = static_cast<std::int32_t>(head[0]), columns = static_cast<std::int32_t>(head[1]);
  const int given = static_cast<int>(head[2]);
  const int colour = head[2] >= 0 && head[2] <= 239 ? given : scene_state.ent_defaults.colour;
  // Two rows are enough, since a strip joins a row only to the one before it.
  std::vector<D_POINT> previous(static_cast<std::size_t>(columns)), current(previous.size());
  TRIMESH_ACC acc;
  if (!trimesh_begin(&acc)) return nullptr;
  for (std::int32_t row = 0; row < rows; ++row) {
    for (std::int32_t k = 0; k < columns; ++k) {
      double p[3];
      // Blank lines are allowed before a heading but not among the points, where they count as a
      // bad line.
      r = grid_line(stream, line, p, false);
      if (r <= 0) {
        exchange_import_error(r == 0 ? kEndInGrid : kBadLine, *line);
        trimesh_abort(&acc);
        return nullptr;
      }
      current[static_cast<std::size_t>(k)] = {p[0], p[1], p[2]};
    }
    // The first row has nothing to join, so 3 rows give 2 strips. The swap below then makes this
    // row the previous one without copying its points.
    if (row > 0 && !dxf_mesh_strip(current.data(), previous.data(), columns, &acc)) {
      trimesh_abort(&acc);
      return nullptr;
    }
    previous.swap(current);
  }
  // A temporary list receives the finished mesh. Its first object must be unlinked before the list
  // is destroyed, or it would be destroyed too; any further objects go with the list.
  ENT_LIST made;
  lst_init(&made);
  if (!dxf_mesh_finish(&acc, colour, layer_current(), &made) || !made.first) {
    obj_destroy_list(&made);
    return nullptr;
  }
  ENT_HEADER* e = made.first;
  lst_remove(&made, e);
  obj_destroy_list(&made);
  return e;
}

std::int32_t grid_import(BFS* stream, ENT_LIST* list) {
  stream->quiet_eof = 1;
  std::int32_t line = 0, count = 0;
  // Meshes may follow one another in a file, and the line count runs on through them all. The
  // first null ends the loop, keeping the meshes already appended.
  while (ENT_HEADER* e = grid_read_mesh(stream, &line)) {
    lst_append(list, e);
    ++count;
  }
  return count;
}
