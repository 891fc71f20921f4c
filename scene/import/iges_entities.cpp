#include "scene/import/iges_entities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "scene/attr/attr_defs.h"
#include "scene/drafting/drafting.h"
#include "scene/import/dxf_entities.h"
#include "scene/objops/objops.h"

IGES_READER_SEAMS iges_reader_seams{};

namespace {

constexpr int kIgesMessage = 13001;
constexpr int kIgesErrors = 12687;
constexpr int kArcEndInPlane = 12546;
constexpr int kArcEndAtCentre = 12538;
constexpr int kDataColumns = 64;
constexpr int kTextMax = 80;

std::int32_t back_pointer(const char* line) {
  char field[8];
  std::memcpy(field, line + 65, 7);
  field[7] = '\0';
  return static_cast<std::int32_t>(std::strtol(field, nullptr, 10));
}

// Field n of text 12687 formatted with the numbers, shown as message 13001.
void show_field(int n, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) {
  char text[256];
  std::snprintf(text, sizeof text, txt_res_field(kIgesErrors, n), a, b, c);
  msg_show(kIgesMessage, text, 0);
}

// The parameters of the current entity, read one after another through the
// reader's operations; after the record delimiter every further parameter
// is empty (0, 0.0 or "").
class IgesParams {
 public:
  explicit IgesParams(IGES_CTX* ctx) : ctx_(ctx), sequence_(ctx->current ? ctx->current->sequence : 0) {}

  // Parameter 0: the entity type, which must be the handler's.
  bool start(std::int32_t type) {
    const IGES_READER_SEAMS& s = iges_reader_seams;
    if (!ctx_->current || !s.iges_read_line || !s.exchange_param_value || !s.exchange_param_double ||
        !s.exchange_param_text)
      return false;
    std::int32_t t = 0;
    return integer(&t) && t == type;
  }
  bool integer(std::int32_t* v) {
    *v = 0;
    if (ended_) return true;
    if (!at_parameter() || !iges_reader_seams.exchange_param_value(ctx_, &pos_, v)) return false;
    return after();
  }
  bool real(double* v) {
    *v = 0;
    if (ended_) return true;
    if (!at_parameter() || !iges_reader_seams.exchange_param_double(ctx_, &pos_, v)) return false;
    return after();
  }
  bool text(char* buffer, int max_length) {
    buffer[0] = '\0';
    if (ended_) return true;
    if (!at_parameter() || !iges_reader_seams.exchange_param_text(ctx_, &pos_, buffer, max_length)) return false;
    return after();
  }
  // A point in drawing units.
  bool point(D_POINT* p) {
    if (!real(&p->x) || !real(&p->y) || !real(&p->z)) return false;
    mat4_xform_point(&ctx_->import_matrix, p, p);
    return true;
  }
  // The record delimiter was read: later parameters are not in the file.
  bool ended() const { return ended_; }
  // Reads on to the first line of the next entity (or the next section).
  bool finish() {
    for (;;) {
      const int r = iges_reader_seams.iges_read_line(ctx_);
      if (r == 2) return false;
      if (r == 1 || back_pointer(ctx_->line) != sequence_) return true;
    }
  }

 private:
  // Blanks skipped; a line used up continues on the entity's next line.
  bool at_parameter() {
    for (;;) {
      while (pos_ < kDataColumns && ctx_->line[pos_] == ' ') ++pos_;
      if (pos_ < kDataColumns) return true;
      if (iges_reader_seams.iges_read_line(ctx_) != 0 || back_pointer(ctx_->line) != sequence_) return false;
      pos_ = 0;
    }
  }
  bool after() {
    while (pos_ < kDataColumns && ctx_->line[pos_] == ' ') ++pos_;
    if (pos_ < kDataColumns && ctx_->line[pos_] == ctx_->parameter_delimiter[0]) {
      ++pos_;
    } else if (pos_ < kDataColumns && ctx_->line[pos_] == ctx_->record_delimiter[0]) {
      ++pos_;
      ended_ = true;
    }
    return true;
  }

  IGES_CTX* ctx_;
  std::int32_t sequence_;
  int pos_ = 0;
  bool ended_ = false;
};

double unit_factor(const IGES_CTX* ctx) { return ctx->import_matrix[0]; }

// The entry's data block, allocated once (zero-filled).
void* data_block(IGES_DE* de) {
  if (!de->data) de->data = VMalloc(IGES_DATA_BLOCK);
  return de->data;
}

std::int32_t look_number_definition() { return blk_find_by_name("$LookNum"); }

// The bookkeeping of an entity that made an object: colour, $LookNum
// (curves), the result list, the entry's object and the count.
void entity_made(IGES_CTX* ctx, ENT_HEADER* object, bool look_number) {
  if (iges_reader_seams.exchange_resolve_reference) iges_reader_seams.exchange_resolve_reference(object, ctx);
  if (look_number)
    if (const std::int32_t def = look_number_definition(); def > 0)
      obj_set_attr(def, object, std::to_string(ctx->current->sequence).c_str());
  lst_append(ctx->list, object);
  ctx->current->object = object;
  ++ctx->created;
}

// The converted entry a pointer names, with the messages of a bad one.
IGES_DE* referenced(IGES_CTX* ctx, std::int32_t pointer, bool must_be_converted = true) {
  IGES_DE* de = iges_entry(ctx, pointer);
  if (!de) {
    show_field(2, pointer);
    return nullptr;
  }
  if (must_be_converted && !de->object) {
    show_field(3, pointer, de->type);
    return nullptr;
  }
  return de;
}

}  // namespace

IGES_DE* iges_entry(IGES_CTX* ctx, std::int32_t pointer) {
  if (pointer < 1 || (pointer - 1) / 2 >= ctx->entries.count) return nullptr;
  auto* de = static_cast<IGES_DE*>(barr_at(&ctx->entries, (pointer - 1) / 2));
  return de && de->sequence == pointer ? de : nullptr;
}

int iges_apply_entity_matrix(IGES_CTX* ctx, ENT_HEADER* object) {
  const std::int32_t pointer = ctx->current->matrix_pointer;
  if (pointer == 0) return 1;
  const IGES_DE* de = iges_entry(ctx, pointer);
  if (!de) {
    show_field(2, pointer);
    return 0;
  }
  if (de->type != 124 || !de->data) {
    show_field(3, pointer, de->type);
    return 0;
  }
  // The matrix works in file units: its translation scales with the unit.
  MAT4 m;
  std::memcpy(&m, de->data, sizeof m);
  const double s = unit_factor(ctx);
  m[3] *= s;
  m[7] *= s;
  m[11] *= s;
  return obj_transform_tree(object, &m) ? 1 : 0;
}

int iges_nearest_palette_index(int red, int green, int blue) {
  if (!app_seams.pal_index_to_rgb) return 0;
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 240; ++i) {
    const std::uint32_t rgb = app_seams.pal_index_to_rgb(i);
    const long dr = static_cast<long>(rgb & 0xFF) - red, dg = static_cast<long>((rgb >> 8) & 0xFF) - green,
               db = static_cast<long>((rgb >> 16) & 0xFF) - blue;
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

int iges_import_matrix(IGES_CTX* ctx) {
  IgesParams p(ctx);
  if (ctx->current->form != 0 || !p.start(124)) return 0;
  MAT4 m;
  mat4_identity(&m);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      if (!p.real(&m[row * 4 + col])) return 0;
  if (!p.finish()) return 0;
  std::memcpy(data_block(ctx->current), &m, sizeof m);
  ++ctx->created;
  return 1;
}

int iges_import_colour(IGES_CTX* ctx) {
  IgesParams p(ctx);
  double c[3];
  char name[kTextMax + 1];
  if (ctx->current->form != 0 || !p.start(314) || !p.real(&c[0]) || !p.real(&c[1]) || !p.real(&c[2]) ||
      !p.text(name, kTextMax) || !p.finish())
    return 0;
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    const double v = std::trunc(c[i] * 256 / 100);
    rgb[i] = v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
  }
  const std::int32_t index = iges_nearest_palette_index(rgb[0], rgb[1], rgb[2]);
  std::memcpy(data_block(ctx->current), &index, 4);
  ++ctx->created;
  return 1;
}

int iges_import_property(IGES_CTX* ctx) {
  IgesParams p(ctx);
  const std::int32_t form = ctx->current->form;
  if ((form != 15 && form != 3) || !p.start(406)) return 0;
  std::int32_t np = 0, level = 0;
  char text[kTextMax + 1];
  if (!p.integer(&np)) return 0;
  if (form == 15 && (np != 1 || !p.text(text, kTextMax))) return 0;
  if (form == 3 && (np != 2 || !p.integer(&level) || !p.text(text, kTextMax))) return 0;
  if (!p.finish()) return 0;
  auto* block = static_cast<std::uint8_t*>(data_block(ctx->current));
  std::memcpy(block, &level, 4);
  std::snprintf(reinterpret_cast<char*>(block + 4), IGES_DATA_BLOCK - 4, "%s", text);
  ++ctx->created;
  return 1;
}

int iges_import_plane(IGES_CTX* ctx) {
  IgesParams p(ctx);
  double v[8];
  std::int32_t bound = 0;
  D_POINT at{};
  if (ctx->current->form != 0 || !p.start(108) || !p.real(&v[0]) || !p.real(&v[1]) || !p.real(&v[2]) ||
      !p.real(&v[3]) || !p.integer(&bound) || bound != 0 || !p.point(&at) || !p.real(&v[7]) || !p.finish())
    return 0;
  v[4] = at.x;
  v[5] = at.y;
  v[6] = at.z;
  std::memcpy(data_block(ctx->current), v, sizeof v);
  ++ctx->created;
  return 1;
}

int iges_import_line(IGES_CTX* ctx) {
  IgesParams p(ctx);
  LINE_DATA l{};
  if (ctx->current->form != 0 || !p.start(110) || !p.point(&l.start) || !p.point(&l.end) || !p.finish()) return 0;
  ENT_HEADER* e = obj_new_line(&l.start, &l.end);
  if (!e) return 0;
  // A transformed line lands where its matrix puts it, as arcs do.
  if (!iges_apply_entity_matrix(ctx, e)) {
    obj_destroy(e, nullptr);
    return 0;
  }
  entity_made(ctx, e, true);
  return 1;
}

int iges_import_circular_arc(IGES_CTX* ctx) {
  IgesParams p(ctx);
  double zt = 0, xy[6];
  if (ctx->current->form != 0 || !p.start(100) || !p.real(&zt)) return 0;
  for (double& v : xy)
    if (!p.real(&v)) return 0;
  if (!p.finish()) return 0;
  D_POINT c{xy[0], xy[1], zt}, s{xy[2], xy[3], zt}, t{xy[4], xy[5], zt};
  mat4_xform_point(&ctx->import_matrix, &c, &c);
  mat4_xform_point(&ctx->import_matrix, &s, &s);
  mat4_xform_point(&ctx->import_matrix, &t, &t);
  const double r = std::hypot(s.x - c.x, s.y - c.y);
  ENT_HEADER* e = nullptr;
  if (vec3_equal_tol(&s, &t, geo_tolerance)) {
    const D_POINT axis{0, 0, 1};
    e = obj_new_circle(&c, r, &axis);
  } else {
    if (std::fabs(t.z - c.z) > geo_tolerance) {
      msg_show(kArcEndInPlane, nullptr, 0);
      return 0;
    }
    const double d = std::hypot(t.x - c.x, t.y - c.y);
    if (d < geo_tolerance) {
      msg_show(kArcEndAtCentre, nullptr, 0);
      return 0;
    }
    // The end moved onto the circle through the start.
    t = {c.x + (t.x - c.x) * r / d, c.y + (t.y - c.y) * r / d, c.z};
    ARC_DATA a;
    if (!dxf_arc_from_ends_centre(&s, &t, &c, &a)) return 0;
    if ((e = obj_alloc(OT_ARC)) != nullptr) {
      omod_set_default_attrs(e);
      *ent_data_as<ARC_DATA>(e) = a;
    }
  }
  if (!e) return 0;
  if (!iges_apply_entity_matrix(ctx, e)) {
    obj_destroy(e, nullptr);
    return 0;
  }
  entity_made(ctx, e, true);
  return 1;
}

int iges_import_composite_curve(IGES_CTX* ctx) {
  IgesParams p(ctx);
  std::int32_t n = 0;
  if (ctx->current->form != 0 || !p.start(102) || !p.integer(&n) || n < 1) return 0;
  std::vector<std::int32_t> pointers(static_cast<std::size_t>(n));
  for (std::int32_t& ptr : pointers)
    if (!p.integer(&ptr)) return 0;
  if (!p.finish()) return 0;
  PATH_DATA* d = nullptr;
  ENT_HEADER* path = path_new(nullptr, &d);
  if (!path) return 0;
  auto fail = [&]() {
    obj_destroy(path, nullptr);
    return 0;
  };
  const double tol = geo_tolerance;
  D_POINT first_start{}, end{};
  ENT_HEADER* first = nullptr;
  for (std::size_t i = 0; i < pointers.size(); ++i) {
    IGES_DE* de = referenced(ctx, pointers[i]);
    if (!de) return fail();
    ENT_HEADER* copy = nullptr;
    if (!obj_copy_tree(de->object, &copy, 0, nullptr) || !copy) return fail();
    copy->owner = path;
    lst_append(&d->members, copy);
    D_POINT s{}, e{};
    geo_curve_end_point(copy, &s, 0);
    geo_curve_end_point(copy, &e, 1);
    if (i == 0) {
      first = copy;
      first_start = s;
      end = e;
    } else if (vec3_equal_tol(&end, &s, tol)) {
      end = e;
    } else if (vec3_equal_tol(&end, &e, tol)) {
      copy->flags2 ^= ENT2_REVERSED_PATH;
      end = s;
    } else if (i == 1) {
      // The second member joins the first one's start: the first runs the other way.
      first->flags2 ^= ENT2_REVERSED_PATH;
      if (vec3_equal_tol(&first_start, &s, tol)) {
        end = e;
      } else if (vec3_equal_tol(&first_start, &e, tol)) {
        copy->flags2 ^= ENT2_REVERSED_PATH;
        end = s;
      } else {
        return fail();
      }
    } else {
      end = e;
    }
  }
  if (!group_update_extents(path)) return fail();
  entity_made(ctx, path, true);
  return 1;
}

int iges_import_vertex_list(IGES_CTX* ctx) {
  IgesParams p(ctx);
  std::int32_t n = 0;
  if (ctx->current->form != 1 || !p.start(502) || !p.integer(&n) || n < 1) return 0;
  GROUP_DATA* d = nullptr;
  ENT_HEADER* group = group_new(nullptr, &d);
  if (!group) return 0;
  for (std::int32_t i = 0; i < n; ++i) {
    D_POINT at;
    ENT_HEADER* pt = p.point(&at) ? obj_alloc(OT_POINT) : nullptr;
    if (!pt) {
      obj_destroy(group, nullptr);
      return 0;
    }
    omod_set_default_attrs(pt);
    *ent_data_as<D_POINT>(pt) = at;
    if (iges_reader_seams.exchange_resolve_reference) iges_reader_seams.exchange_resolve_reference(pt, ctx);
    pt->owner = group;
    lst_append(&d->members, pt);
  }
  if (!p.finish() || !obj_extents(group, &d->box[0], &d->box[1])) {
    obj_destroy(group, nullptr);
    return 0;
  }
  entity_made(ctx, group, false);
  return 1;
}

int iges_import_bspline_curve(IGES_CTX* ctx) {
  IgesParams p(ctx);
  std::int32_t k = 0, m = 0, prop[4] = {};
  if (!p.start(126) || !p.integer(&k) || !p.integer(&m)) return 0;
  for (std::int32_t& v : prop)
    if (!p.integer(&v)) return 0;
  // The counts must fit a spline and be backed by the parameters themselves:
  // nothing is sized from them before the values were read.
  if (k < 1 || m < 1 || std::int64_t{k} + m + 2 >= 32767) return 0;
  std::vector<double> knots, weights;
  std::vector<D_POINT> points;
  for (std::int32_t i = 0; i < k + m + 2; ++i) {
    double v;
    if (p.ended() || !p.real(&v)) return 0;
    knots.push_back(v);
  }
  for (std::int32_t i = 0; i <= k; ++i) {
    double v;
    if (p.ended() || !p.real(&v)) return 0;
    weights.push_back(v);
  }
  for (std::int32_t i = 0; i <= k; ++i) {
    D_POINT q;
    if (p.ended() || !p.point(&q)) return 0;
    points.push_back(q);
  }
  double unused;
  for (int i = 0; i < 5; ++i)
    if (!p.real(&unused)) return 0;
  if (!p.finish()) return 0;
  ENT_HEADER* result = nullptr;
  if (m == 1) {
    // The control polygon: one Line, or a Path of them.
    ENT_LIST lines_made;
    lst_init(&lines_made);
    for (std::int32_t i = 0; i < k; ++i) {
      ENT_HEADER* l = obj_new_line(&points[static_cast<std::size_t>(i)], &points[static_cast<std::size_t>(i) + 1]);
      if (!l) {
        obj_destroy_list(&lines_made);
        return 0;
      }
      if (iges_reader_seams.exchange_resolve_reference) iges_reader_seams.exchange_resolve_reference(l, ctx);
      lst_append(&lines_made, l);
    }
    if (k == 1) {
      result = lines_made.first;
      lst_remove(&lines_made, result);
    } else {
      PATH_DATA* d = nullptr;
      result = path_new(nullptr, &d);
      if (!result) {
        obj_destroy_list(&lines_made);
        return 0;
      }
      while (ENT_HEADER* l = lines_made.first) {
        lst_remove(&lines_made, l);
        l->owner = result;
        lst_append(&d->members, l);
      }
      if (!group_update_extents(result)) {
        obj_destroy(result, nullptr);
        return 0;
      }
    }
  } else {
    const bool closed = prop[1] != 0;
    SPLINE sp;
    if (!spline_init(m, SPL_RATIONAL | (closed ? SPL_CLOSED : 0), &sp, k + 1)) {
      msg_show(13012, nullptr, 0);
      return 0;
    }
    // Knots and parameters onto 0..1.
    const double k0 = knots.front(), span = knots.back() - knots.front();
    for (std::int32_t i = 0; i <= k; ++i) {
      const double w = weights[static_cast<std::size_t>(i)];
      hpoint_from_point(&sp.ctrl[i], &points[static_cast<std::size_t>(i)], w > 0 ? w : 1.0);
      sp.params[i] = static_cast<double>(i) / k;
    }
    for (std::size_t i = 0; i < knots.size(); ++i) sp.knots[i] = span > 0 ? (knots[i] - k0) / span : knots[i];
    sp.ctrl_count = static_cast<std::int16_t>(k + 1);
    sp.knot_count = static_cast<std::int16_t>(knots.size());
    result = obj_alloc(OT_SPLINE);
    if (result && !spline_to_object_data(&sp, ent_data_as<SPLINE_DATA>(result))) {
      obj_destroy(result, nullptr);
      result = nullptr;
    }
    spline_free(&sp);
    if (!result) return 0;
    omod_set_default_attrs(result);
    const int crossing = cntr_from_curves(result, nullptr);
    if (crossing == 0) {
      obj_destroy(result, nullptr);
      return 0;
    }
    if (crossing == 1) result->flags2 |= CURVE_SIMPLE;
    if (closed) result->flags2 |= CURVE_CLOSED;
  }
  entity_made(ctx, result, true);
  return 1;
}
