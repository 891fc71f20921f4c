/*
 * Reads small scene files and gives back their content as a contour, a group or a single object.
 * Each reader makes a Load, which finds and loads the file and on leaving destroys whatever is
 * still in its list, with the bodies and blocks added since it began. A reader that keeps objects
 * must therefore take them off the list and raise the two recorded counts before it returns.
 * Contours are then moved or turned point by point, and most readers reset the placement to match.
 */
#include "furniture/panels/section_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "furniture/elements/seams.h"
#include "geom/curves/contour.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/solid_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/blocks/blockdefs.h"
#include "scene/drafting/outline.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"

namespace {

// The section file's objects appended to the list; the bodies and blocks the
// load added are given back by release_load.
struct Load {
  ENT_LIST list{};
  // Both counts are taken before the constructor's body loads anything, so they mark where the
  // file's own bodies and blocks begin.
  std::int32_t shapes = solid_state.brep_streams.count;
  std::int32_t blocks = scene_state.block_table.count;
  bool ok = false;

  explicit Load(const char* name, const std::string& folder = section_folder()) {
    lst_init(&list);
    if (!name || !*name || std::strlen(name) > 255) return;
    // Names come in code page 1251, the search works in UTF-8, and the path found is turned back
    // for the loader.
    const std::string stored = plat::cp1251_to_utf8(name);
    auto path = plat::find_data_file(folder, stored);
    // The module's own drawings when the project has none of that name.
    if (!path && furn_elem_seams.folders.profile_folder)
      path = plat::find_data_file(furn_elem_seams.folders.profile_folder(), stored);
    if (!path) return;
    D_POINT box[2]{};
    ok = scene_load_file(plat::utf8_to_cp1251(*path).c_str(), &box[0], &box[1], nullptr, nullptr, &list, nullptr,
                         0) != 0;
  }
  // This also runs after a failed load, when the list may be empty and the counts unchanged.
  ~Load() {
    obj_destroy_list(&list);
    brep_stream_free_from(shapes);
    blockdef_free_from(blocks);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;
};

}  // namespace

void contour_turn(CONTOUR* c, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  for (std::int32_t i = 0; i < c->point_count; ++i) {
    CNT_PT& p = c->points[i];
    // Both results are computed before either is stored, as each needs the old x and y. A positive
    // angle takes +x towards +y: (1, 0) turned by pi / 2 becomes (0, 1).
    const double x = p.x * cs - p.y * sn, y = p.x * sn + p.y * cs;
    p.x = x, p.y = y;
  }
}

// The order of the points stays, so a closed outline runs round the other way afterwards.
void contour_mirror_x(CONTOUR* c) {
  for (std::int32_t i = 0; i < c->point_count; ++i) c->points[i].x = -c->points[i].x;
}

namespace {

int contour_of_load(Load& load, CONTOUR* out) {
  if (!load.ok || !load.list.first) return 0;
  const CONTOUR_ITEM item{load.list.first, 0};
  CONTOUR c{};
  // A contour needs two points for a first side. On failure the points are freed here and out is
  // not touched; on success they pass to the caller.
  if (!contour_entity_prepare(&item, &c, 0) || c.point_count < 2) {
    cnt_free_points(&c);
    return 0;
  }
  *out = c;
  return 1;
}

}  // namespace

void contour_normalise(CONTOUR* c) {
  if (!c || c->point_count < 2) return;
  // The first point is saved because the loop moves it to zero in its first round.
  const double x0 = c->points[0].x, y0 = c->points[0].y;
  for (std::int32_t i = 0; i < c->point_count; ++i) c->points[i].x -= x0, c->points[i].y -= y0;
  // Points (2, 3) and (2, 7) become (0, 0) and (0, 4); the angle is pi / 2, and the turn back puts
  // the second at (4, 0). If the first two points coincide, atan2 gives 0 and nothing turns.
  const double angle = std::atan2(c->points[1].y, c->points[1].x);
  contour_turn(c, -angle);
}

std::string section_folder() {
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  // The path may fill its array without a terminator, so its length is bounded by the array.
  const std::string path = info ? std::string(info->path, strnlen(info->path, sizeof info->path)) : std::string();
  const std::string folder = path.empty() ? std::string() : plat::path_folder(plat::cp1251_to_utf8(path));
  return folder.empty() ? std::string("./") : folder;
}

int section_contour_from_file(const char* name, CONTOUR* out) {
  Load load(name);
  if (!contour_of_load(load, out)) return 0;
  contour_normalise(out);
  // The points have left the frame they were read in, so the old placement no longer applies to
  // them.
  mat4_identity(&out->placement);
  return 1;
}

int section_contour_placed(const char* name, CONTOUR* out) {
  Load load(name);
  if (!contour_of_load(load, out)) return 0;
  // The points already lie in the plane of the contour's own frame.
  const double x0 = out->points[0].x, y0 = out->points[0].y;
  for (std::int32_t i = 0; i < out->point_count; ++i) out->points[i].x -= x0, out->points[i].y -= y0;
  // A fixed quarter turn, (x, y) to (-y, x), whatever the direction of the first side.
  contour_turn(out, std::numbers::pi / 2);
  mat4_identity(&out->placement);
  return 1;
}

int section_contour_in_folder(const std::string& folder, const char* name, CONTOUR* out) {
  Load load(name, folder);
  // The contour keeps the placement it was read with; nothing is moved or reset.
  return contour_of_load(load, out);
}

ENT_HEADER* section_group_from_file(const char* name) {
  Load load(name);
  if (!load.ok || !load.list.first) return nullptr;
  ENT_HEADER* g = omod_group_take(&load.list);
  // What the group holds stays with it: only what is left goes back.
  if (g) load.shapes = solid_state.brep_streams.count, load.blocks = scene_state.block_table.count;
  return g;
}

ENT_HEADER* section_object_from_file(const char* name) {
  Load load(name);
  if (!load.ok || load.list.count != 1) return nullptr;
  ENT_HEADER* e = load.list.first;
  // Taken off the list, the object outlives the Load; the raised counts below do the same for its
  // bodies and blocks.
  lst_remove(&load.list, e);
  load.shapes = solid_state.brep_streams.count, load.blocks = scene_state.block_table.count;
  return e;
}

int section_drawing_contour(const std::string& folder, const char* name, CONTOUR* out, double* width,
                            double* height) {
  Load load(name, folder);
  CONTOUR c{};
  if (!contour_of_load(load, &c)) return 0;
  std::vector<D_POINT> model(static_cast<std::size_t>(c.point_count));
  bool flat = true;
  for (std::int32_t i = 0; i < c.point_count; ++i) {
    const D_POINT p{c.points[i].x, c.points[i].y, 0};
    mat4_xform_point(&c.placement, &p, &model[static_cast<std::size_t>(i)]);
    // One point off the z = 0 plane by more than the tolerance makes the whole drawing count as
    // upright.
    flat = flat && std::fabs(model[static_cast<std::size_t>(i)].z) <= geo_tolerance;
  }
  double lo_x = 1e300, lo_y = 1e300, hi_x = -1e300, hi_y = -1e300;
  for (std::int32_t i = 0; i < c.point_count; ++i) {
    const D_POINT& m = model[static_cast<std::size_t>(i)];
    // Height along x, width along y (values: the packed points hold them unaligned).
    const double x = flat ? m.y : m.z, y = flat ? m.x : m.y;
    c.points[i].x = x;
    c.points[i].y = y;
    lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
    lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
  }
  for (std::int32_t i = 0; i < c.point_count; ++i) c.points[i].x -= lo_x, c.points[i].y -= lo_y;
  mat4_identity(&c.placement);
  *out = c;
  if (width) *width = hi_y - lo_y;
  if (height) *height = hi_x - lo_x;
  return 1;
}

