/*
 * Builds a balustrade as one group: a top rail, a bottom rail and a row of balusters copied from a
 * model file at a fixed step. BalustradeBuild does the work, along a straight run or a bent path
 * depending on run_form, while a local Parts object holds the pieces so that an early return
 * releases them. The straight and bent entry points first write their sizes into the pending
 * descriptor, then build and store that descriptor with the result. The installed builder calls
 * BalustradeBuild directly, with the descriptor as it stands.
 */
#include "furniture/elements/balustrade.h"

#include <cmath>
#include <string>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/bent_path.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/elements/profile_section.h"
#include "furniture/elements/seams.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/blocks/block_insert.h"
#include "scene/objops/objops.h"

namespace balustrade_work {

constexpr int kZeroStep = 29347;
constexpr const char* kDefaultModel = "Baluster.j7";
constexpr int kMsgNoModel = 12529;  // the model file is not there

// Owns what is built until it is handed over as one group.
struct Parts {
  ENT_LIST list{};
  // The rails are held apart from the list until both exist, because they are put in front of the
  // balusters at the end.
  ENT_HEADER* top = nullptr;
  ENT_HEADER* bottom = nullptr;
  Parts() { lst_init(&list); }
  ~Parts() {
    obj_destroy_list(&list);
    if (top) obj_destroy(top, nullptr);
    if (bottom) obj_destroy(bottom, nullptr);
  }
  // A copy would own the same objects and destroy them a second time.
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;
};

bool move_by(ENT_HEADER* e, double x, double y, double z) {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT by{x, y, z};
  mat4_translate(&m, &by);
  return obj_transform_tree(e, &m) != 0;
}

// The model file the catalogue list names, else the default one.
std::string model_name(std::int32_t list_id) {
  DB_ANGLE_COVER list{};
  // An entry that is found but has an empty file name also falls back to the default model.
  if (DbBridgeGetAngleCoverByNumber(&list, list_id) && list.file_name[0]) return list.file_name;
  return kDefaultModel;
}

// The baluster: the model file's objects inserted (one, or a group of them).
ENT_HEADER* baluster(std::int32_t list_id) {
  // A folder function set in the seams takes precedence over the catalogue's data folder.
  const auto& folder_of = furn_elem_seams.folders.data_folder;
  const std::string folder = folder_of ? folder_of() : catmem_data_folder();
  const std::string name = model_name(list_id);
  // Names are held in code page 1251 while the file search works in UTF-8, hence the conversions
  // here, in the message and before the insert.
  const auto path = plat::find_data_file(folder, plat::cp1251_to_utf8(name));
  if (!path) {
    msg_show(kMsgNoModel, (plat::utf8_to_cp1251(folder) + name).c_str(), 0);
    return nullptr;
  }
  if (path->size() > 255) return nullptr;
  ENT_LIST inserted;
  lst_init(&inserted);
  const std::string file = plat::utf8_to_cp1251(*path);
  // Any answer but 3 counts as failure, and whatever was already inserted is destroyed.
  if (block_insert_from_file(file.c_str(), 0, nullptr, 0, &inserted, 0, nullptr) != 3) {
    obj_destroy_list(&inserted);
    return nullptr;
  }
  return obj_make_group(&inserted);
}

// A rectangular rail section of width w and height h.
ProfileSection rail_section(double w, double h) {
  ProfileSection s;
  s.kind = 100;
  s.W = w, s.H = h;
  return s;
}

}  // namespace balustrade_work

ENT_HEADER* BalustradeBuild(const ElemRailBlock* block, std::int32_t list_id) {
  using namespace balustrade_work;
  const double* v = block->dims;
  const double w = v[RAIL_WIDTH], H = v[RAIL_HEIGHT], ht = v[RAIL_TOP], hb = v[RAIL_BOTTOM];
  const double s0 = v[RAIL_FIRST], e = v[RAIL_MARGIN], d = v[RAIL_STEP];
  // Tested before anything is built, because the baluster counts below divide by the step.
  if (std::fabs(d) < geo_tolerance) {
    msg_show(13001, txt_res_field(kZeroStep, 0), 0);
    return nullptr;
  }
  Parts parts;
  ENT_HEADER* b = baluster(list_id);
  if (!b) return nullptr;
  // From here on Parts owns the first baluster, so the returns below need no cleanup of their own.
  lst_append(&parts.list, b);
  D_POINT lo{}, hi{};
  // Measured once, before any move; both branches use this box to centre the baluster and set its
  // foot at hb.
  if (!obj_extents(b, &lo, &hi)) return nullptr;
  const OID material = oid_of(block->material);
  DB_MATERIAL_INFO m{};
  if (!DbBridgeGetMaterial(&m, &material, 2)) return nullptr;
  ProfileSection own;
  OID colour_id{};
  // The colour stays null when the material yields no section or its colour id is zero.
  const OID* colour = ProfileSectionOfMaterial(&material, &own, &colour_id) && !oid_is_zero(colour_id) ? &colour_id
                                                                                                          : nullptr;
  if (block->run_form == 0) {
    const double L = v[RAIL_LENGTH];
    // Centred across the run at -w/2, standing on the bottom rail.
    if (!move_by(b, s0 - (lo.x + hi.x) / 2, w / 2 - (lo.y + hi.y) / 2 - w, hb - lo.z)) return nullptr;
    // The number of copies besides the first, rounded towards zero. With L 1000, s0 and e 50 and d
    // 120, 900 / 120 = 7.5 gives 7 copies, the last at 890. A negative quotient gives no copies,
    // and the first baluster still stands.
    const auto n = static_cast<std::int64_t>((L - s0 - e) / d);
    for (std::int64_t k = 1; k <= n; ++k) {
      ENT_HEADER* copy = nullptr;
      if (!obj_copy_tree(b, &copy, 0, nullptr) || !copy) return nullptr;
      // Listed before the move, so that Parts releases the copy if the move fails.
      lst_append(&parts.list, copy);
      // The copy starts where the first baluster already stands, so only the offset along the run
      // is added.
      if (!move_by(copy, static_cast<double>(k) * d, 0, 0)) return nullptr;
    }
    parts.top = ProfileRailStraight(rail_section(w, ht), colour, L, 0, &block->start, &block->finish);
    // Shifted by -w across the run, like the bottom rail, and lifted by H - ht: height 900 with a
    // top rail of 40 gives 860.
    if (!parts.top || !move_by(parts.top, 0, -w, H - ht)) return nullptr;
    parts.bottom = ProfileRailStraight(rail_section(w, hb), colour, L, 0, &block->start, &block->finish);
    if (!parts.bottom || !move_by(parts.bottom, 0, -w, 0)) return nullptr;
  } else {
    const double Lr = v[RAIL_LENGTH], S = v[RAIL_SECOND_LEG], R = v[RAIL_RADIUS], t = geo_tolerance;
    D_POINT start{0, -w / 2, 0};
    // The path follows the centre line, so legs and radius lose half the width: 1000, 800 and 300
    // at width 60 become 970, 770 and 270.
    double pw = Lr - w / 2, ph = S - w / 2, pr = R - w / 2;
    if (std::fabs(R) > std::fabs(Lr) + t || std::fabs(R) > std::fabs(S) + t) {
      // The corner does not fit: one arc, started off the centre line.
      const double f = (w / 2) * (Lr / 2) / R;
      start = {f, -std::sqrt(std::fmax(0.0, w * w / 4 - f * f)), 0};
      pw = Lr - 2 * f, ph = 0, pr = R - w;
    }
    CONTOUR path{};
    if (!BentPathBuild(&start, pw, ph, pr, &path)) return nullptr;
    RailPath rail;
    // A failure is remembered rather than returned at once, because the path's points must be
    // freed first; ok carries it past the loop to that call.
    const bool points = BentPathPoints(&path, &rail) != 0;
    double P = 0;
    cnt_contour_length(&path, 1, &P);
    D_POINT q0{};
    bool ok = points && cnt_point_at_length(&path, 1, s0, &q0) &&
              move_by(b, q0.x - (lo.x + hi.x) / 2, q0.y - (lo.y + hi.y) / 2, hb - lo.z);
    // Same count as for the straight run, but over the path's length P, so the step is measured
    // along the bend.
    const auto n = ok ? static_cast<std::int64_t>((P - s0 - e) / d) : 0;
    for (std::int64_t k = 1; ok && k <= n; ++k) {
      D_POINT q{};
      ENT_HEADER* copy = nullptr;
      ok = cnt_point_at_length(&path, 1, s0 + static_cast<double>(k) * d, &q) &&
           obj_copy_tree(b, &copy, 0, nullptr) && copy;
      // The copy is listed even if a later step fails, so that it is released with the rest.
      if (copy) lst_append(&parts.list, copy);
      // The offset is taken from q0, where the original stands. Balusters are only shifted, not
      // turned to follow the bend.
      ok = ok && move_by(copy, q.x - q0.x, q.y - q0.y, 0);
    }
    cnt_free_points(&path);
    if (!ok) return nullptr;
    parts.top = ProfileRailBuild(rail_section(w, ht), colour, rail, H - ht, &block->start, &block->finish);
    parts.bottom = ProfileRailBuild(rail_section(w, hb), colour, rail, 0, &block->start, &block->finish);
  }
  if (!parts.top || !parts.bottom) return nullptr;
  // Prepending the bottom rail first leaves the order top rail, bottom rail, balusters.
  lst_prepend(&parts.list, parts.bottom);
  lst_prepend(&parts.list, parts.top);
  // The list holds the rails now; without this the destructor would destroy them through these
  // pointers as well.
  parts.top = parts.bottom = nullptr;
  return obj_make_group(&parts.list);
}

namespace balustrade_work {

ENT_HEADER* attach(ElemDesc* pending) {
  ENT_HEADER* made = BalustradeBuild(&pending->rail, pending->common_int);
  // If the descriptor cannot be stored, the finished group is destroyed and the caller gets null.
  if (made && !ElemDescToBlob(made, pending)) {
    obj_destroy(made, nullptr);
    return nullptr;
  }
  return made;
}

}  // namespace balustrade_work

ENT_HEADER* BalustradeBuildStraight(ElemDesc* pending, double length) {
  // The caller's descriptor is changed and stays changed even if the build fails. The second leg
  // and radius keep their old values, which a straight run does not read.
  pending->rail.dims[RAIL_LENGTH] = length;
  pending->rail.run_form = 0;
  return balustrade_work::attach(pending);
}

ENT_HEADER* BalustradeBuildBent(ElemDesc* pending, double first_leg, double second_leg, double radius) {
  pending->rail.run_form = 1;
  pending->rail.dims[RAIL_LENGTH] = first_leg;
  pending->rail.dims[RAIL_SECOND_LEG] = second_leg;
  pending->rail.dims[RAIL_RADIUS] = radius;
  return balustrade_work::attach(pending);
}

void balustrade_install() {
  elem_builders.balustrade = [](ElemDesc* d) { return BalustradeBuild(&d->rail, d->common_int); };
}
