/*
 * Converts single IGES entities into scene objects, or into a small data block for those that only
 * describe others, such as matrices and colours. Each handler works on ctx->current: it reads the
 * parameters in file order through IgesParams, builds its result, and stores it in the directory
 * entry, where later entities find it by pointer. An entity must therefore be converted after the
 * ones it refers to. The handlers return 1 when something was made and 0 when not, and what they
 * had built by then is destroyed. The reader's own functions come in through iges_reader_seams.
 */
#include "scene/import/iges_entities.h"

#include <algorithm>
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
#include "geom/surface/screw_revolve.h"
#include "geom/surface/surf_builder.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_state.h"
#include "scene/attr/attr_defs.h"
#include "scene/drafting/drafting.h"
#include "scene/import/dxf_entities.h"
#include "scene/objops/objops.h"

// Empty until the reader fills it in. IgesParams::start refuses to work without the four reading
// functions, while exchange_resolve_reference is tested at its calls and may be missing.
IGES_READER_SEAMS iges_reader_seams{};

namespace {

constexpr int kIgesMessage = 13001;
constexpr int kIgesErrors = 12687;
constexpr int kArcEndInPlane = 12546;
constexpr int kArcEndAtCentre = 12538;
constexpr int kDataColumns = 64;
constexpr int kTextMax = 80;

// Takes the seven characters at index 65 to 71 of the line, the number of the directory entry the
// line belongs to. The copy gives strtol a terminated string; a blank field reads as 0.
std::int32_t back_pointer(const char* line) {
  char field[8];
  std::memcpy(field, line + 65, 7);
  field[7] = '\0';
  return static_cast<std::int32_t>(std::strtol(field, nullptr, 10));
}

// Field n of text 12687 formatted with the numbers, shown as message 13001.
void show_field(int n, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) {
  // The resource text itself is the format string, so its placeholders must match three 32-bit
  // integers at most; numbers it does not use are ignored.
  char text[256];
  std::snprintf(text, sizeof text, txt_res_field(kIgesErrors, n), a, b, c);
  msg_show(kIgesMessage, text, 0);
}

// The parameters of the current entity, read one after another through the
// reader's operations; after the record delimiter every further parameter
// is empty (0, 0.0 or "").
class IgesParams {
 public:
  // The entry's number is kept to recognise its lines: a line with another back pointer belongs to
  // the next entity.
  explicit IgesParams(IGES_CTX* ctx) : ctx_(ctx), sequence_(ctx->current ? ctx->current->sequence : 0) {}

  // Parameter 0: the entity type, which must be the handler's.
  bool start(std::int32_t type) {
    // The functions are tested once here, and the later reads call them without a test. So start
    // has to come before any other read.
    const IGES_READER_SEAMS& s = iges_reader_seams;
    if (!ctx_->current || !s.iges_read_line || !s.exchange_param_value || !s.exchange_param_double ||
        !s.exchange_param_text)
      return false;
    std::int32_t t = 0;
    return integer(&t) && t == type;
  }
  // False means a failed read, not a missing value. With "5,7;" the third call still returns true
  // and gives 0, so a caller that needs the value has to ask ended() first.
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
  // The callers pass a buffer one character longer than max_length, which leaves room for the
  // terminator.
  bool text(char* buffer, int max_length) {
    buffer[0] = '\0';
    if (ended_) return true;
    if (!at_parameter() || !iges_reader_seams.exchange_param_text(ctx_, &pos_, buffer, max_length)) return false;
    return after();
  }
  // A point in drawing units.
  bool point(D_POINT* p) {
    // Coordinates left out after the record delimiter count as 0, and the point still goes through
    // the import matrix.
    if (!real(&p->x) || !real(&p->y) || !real(&p->z)) return false;
    mat4_xform_point(&ctx_->import_matrix, p, p);
    return true;
  }
  // The record delimiter was read: later parameters are not in the file.
  bool ended() const { return ended_; }
  // Reads on to the first line of the next entity (or the next section).
  bool finish() {
    // Stops with the next entity's first line already in ctx_->line, so nothing may be read
    // through this object afterwards. A read result of 2 is a failure; 1 ends the entity just as a
    // foreign back pointer does.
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
      // Running into another entity's line while a parameter is still expected is a failure: the
      // record delimiter has not been seen, so the value is missing.
      if (iges_reader_seams.iges_read_line(ctx_) != 0 || back_pointer(ctx_->line) != sequence_) return false;
      pos_ = 0;
    }
  }
  // Steps over the delimiter that follows a value. For "5,7;" the comma after 5 moves on by one
  // column, and the semicolon after 7 sets ended_, given that these are the file's delimiters. At
  // the end of a line nothing is stepped over and the next read goes on to the following line.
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

// Takes the x scale of the import matrix for the unit, which holds as long as that matrix scales
// the three axes alike.
double unit_factor(const IGES_CTX* ctx) { return ctx->import_matrix[0]; }

// The entry's data block, allocated once (zero-filled).
void* data_block(IGES_DE* de) {
  // The block has one fixed size for all entity kinds, so a handler must keep its data within
  // IGES_DATA_BLOCK. A second call returns the same block.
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
  // From here on the entry can be referred to by other entities. The object sits in the result
  // list; the entry just points to it.
  ctx->current->object = object;
  ++ctx->created;
}

// A curve made in place: the entity's matrix applied, then its bookkeeping;
// an object the matrix cannot move is destroyed. 1 made, 0 not.
int curve_made(IGES_CTX* ctx, ENT_HEADER* e) {
  // Null is accepted, so a handler can pass on the result of an allocation without testing it.
  if (!e) return 0;
  if (!iges_apply_entity_matrix(ctx, e)) {
    obj_destroy(e, nullptr);
    return 0;
  }
  entity_made(ctx, e, true);
  return 1;
}

// The converted entry a pointer names, with the messages of a bad one.
IGES_DE* referenced(IGES_CTX* ctx, std::int32_t pointer, bool must_be_converted = true) {
  // With the default argument the entry returned has an object, so the callers use de->object
  // untested. Entities that leave just a data block, such as a plane, are refused with the second
  // message.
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
  // Entries take two lines each, so their numbers are odd: pointer 5 gives index (5 - 1) / 2 = 2,
  // the third entry. Pointer 6 lands on the same index and is refused by the comparison with the
  // entry's own number.
  if (pointer < 1 || (pointer - 1) / 2 >= ctx->entries.count) return nullptr;
  auto* de = static_cast<IGES_DE*>(barr_at(&ctx->entries, (pointer - 1) / 2));
  return de && de->sequence == pointer ? de : nullptr;
}

int iges_apply_entity_matrix(IGES_CTX* ctx, ENT_HEADER* object) {
  const std::int32_t pointer = ctx->current->matrix_pointer;
  // Pointer 0 means that the entity has no matrix, which counts as success and leaves the object
  // as it is.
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
  // Several entities may share one matrix entry, so the scaling is done on a copy; scaling the
  // block itself would add the unit factor again at each use.
  std::memcpy(&m, de->data, sizeof m);
  const double s = unit_factor(ctx);
  // The object is already in drawing units, so the rotation part stays and the translation column
  // is scaled. With a unit factor of 25.4 a shift of 2 becomes 50.8.
  m[3] *= s;
  m[7] *= s;
  m[11] *= s;
  return obj_transform_tree(object, &m) ? 1 : 0;
}

int iges_nearest_palette_index(int red, int green, int blue) {
  if (!app_seams.pal_index_to_rgb) return 0;
  int best = 0;
  // A negative distance marks that nothing was compared yet, so the first entry is taken whatever
  // its colour.
  long best_d = -1;
  for (int i = 0; i < 240; ++i) {
    const std::uint32_t rgb = app_seams.pal_index_to_rgb(i);
    const long dr = static_cast<long>(rgb & 0xFF) - red, dg = static_cast<long>((rgb >> 8) & 0xFF) - green,
               db = static_cast<long>((rgb >> 16) & 0xFF) - blue;
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when two palette entries are equally near.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// The twelve numbers fill three rows of four, and the last row stays that of the identity. They
// are stored in file units, because iges_apply_entity_matrix scales the translation when it uses
// them.
int iges_import_matrix(IGES_CTX* ctx) {
  IgesParams p(ctx);
  if (ctx->current->form != 0 || !p.start(124)) return 0;
  MAT4 m;
  mat4_identity(&m);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      if (!p.real(&m[row * 4 + col])) return 0;
  if (!p.finish()) return 0;
  // The block is made after the last read has succeeded, so an entry without data is one whose
  // matrix could not be read.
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
    // The components are percentages: 50 gives 128, while 100 gives 256 and is cut to 255 on the
    // next line. The entry keeps the index of the nearest palette colour, not the colour itself.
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
  // Two forms are read: 15 has one value, a text, and 3 has two, a number and a text. The count np
  // must agree with the form.
  if ((form != 15 && form != 3) || !p.start(406)) return 0;
  std::int32_t np = 0, level = 0;
  char text[kTextMax + 1];
  if (!p.integer(&np)) return 0;
  if (form == 15 && (np != 1 || !p.text(text, kTextMax))) return 0;
  if (form == 3 && (np != 2 || !p.integer(&level) || !p.text(text, kTextMax))) return 0;
  if (!p.finish()) return 0;
  auto* block = static_cast<std::uint8_t*>(data_block(ctx->current));
  // Layout of the block: the number in the first 4 bytes (0 for form 15), then the text, cut to
  // what is left of the block.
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
  // A bound other than 0 is refused. Just the point goes through the import matrix; the four
  // coefficients and the last value are stored as read.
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
  // The parameters are read to the end before the object is made, so a failed read leaves nothing
  // to destroy.
  if (ctx->current->form != 0 || !p.start(110) || !p.point(&l.start) || !p.point(&l.end) || !p.finish()) return 0;
  // A transformed line lands where its matrix puts it, as arcs do.
  return curve_made(ctx, obj_new_line(&l.start, &l.end));
}

int iges_import_circular_arc(IGES_CTX* ctx) {
  IgesParams p(ctx);
  double zt = 0, xy[6];
  if (ctx->current->form != 0 || !p.start(100) || !p.real(&zt)) return 0;
  for (double& v : xy)
    if (!p.real(&v)) return 0;
  if (!p.finish()) return 0;
  // The file gives one depth and then three x, y pairs: centre, start and end. They are read as
  // plain reals and put into drawing units as whole points, since the depth comes before them.
  D_POINT c{xy[0], xy[1], zt}, s{xy[2], xy[3], zt}, t{xy[4], xy[5], zt};
  mat4_xform_point(&ctx->import_matrix, &c, &c);
  mat4_xform_point(&ctx->import_matrix, &s, &s);
  mat4_xform_point(&ctx->import_matrix, &t, &t);
  const double r = std::hypot(s.x - c.x, s.y - c.y);
  ENT_HEADER* e = nullptr;
  // A start equal to the end means a full circle here, not an arc of no length.
  if (vec3_equal_tol(&s, &t, geo_tolerance)) {
    const D_POINT axis{0, 0, 1};
    e = obj_new_circle(&c, r, &axis);
  } else {
    if (std::fabs(t.z - c.z) > geo_tolerance) {
      msg_show(kArcEndInPlane, nullptr, 0);
      return 0;
    }
    // The radius is taken from the start, so an end slightly off the circle is moved along its own
    // ray. With the centre at 0, radius 2 and end (0, 2.001) the factor 2 / 2.001 gives (0, 2). An
    // end at the centre has no ray and is refused.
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
  return curve_made(ctx, e);
}

int iges_import_composite_curve(IGES_CTX* ctx) {
  IgesParams p(ctx);
  std::int32_t n = 0;
  if (ctx->current->form != 0 || !p.start(102) || !p.integer(&n) || n < 1) return 0;
  // The pointers are read before anything is built, because the entities they name are looked up
  // in the directory and not in the parameter lines.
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
    // The path gets copies, because the original curves stay in the result list as objects of
    // their own and other entities may refer to them.
    if (!obj_copy_tree(de->object, &copy, 0, nullptr) || !copy) return fail();
    copy->owner = path;
    lst_append(&d->members, copy);
    D_POINT s{}, e{};
    geo_curve_end_point(copy, &s, 0);
    geo_curve_end_point(copy, &e, 1);
    if (i == 0) {
      first = copy;
      first_start = s;
      // end is the open end of the chain so far. Each further member is compared with it at its
      // start and then at its end, and is marked as reversed in the second case.
      end = e;
    } else if (vec3_equal_tol(&end, &s, tol)) {
      end = e;
    } else if (vec3_equal_tol(&end, &e, tol)) {
      // The flag is toggled rather than set, so a copy that already carried it loses it.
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
      // From the third member on, one that touches nothing is kept in its own direction, and the
      // chain goes on from its end.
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
    // A failed read and a failed allocation both give null and share one way out. Destroying the
    // group takes the points made so far with it.
    ENT_HEADER* pt = p.point(&at) ? obj_alloc(OT_POINT) : nullptr;
    if (!pt) {
      obj_destroy(group, nullptr);
      return 0;
    }
    omod_set_default_attrs(pt);
    *ent_data_as<D_POINT>(pt) = at;
    // entity_made handles the group itself, so each point gets its own attributes here.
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
  // k is the highest control point index and m the degree. Thus k = 3 and m = 3 mean 8 knots, 4
  // weights and 4 points.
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
    // After the record delimiter the reads succeed with 0, so without the test on ended() a short
    // record would be filled up with zeros to the announced count.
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
  // Five more values are read to get past them; being optional to IgesParams, they may also be
  // absent.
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
    // A single line leaves the local list before it goes on to the result list, since an object
    // can be linked in one list at a time.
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
    // The second property flag is the closed one. It goes into the working spline here and is
    // marked on the finished object further down.
    const bool closed = prop[1] != 0;
    SPLINE sp;
    if (!spline_init(m, SPL_RATIONAL | (closed ? SPL_CLOSED : 0), &sp, k + 1)) {
      msg_show(13012, nullptr, 0);
      return 0;
    }
    // Knots and parameters onto 0..1.
    const double k0 = knots.front(), span = knots.back() - knots.front();
    for (std::int32_t i = 0; i <= k; ++i) {
      // A weight of 0 or below would put the control point at infinity or turn it over, so 1 takes
      // its place.
      const double w = weights[static_cast<std::size_t>(i)];
      hpoint_from_point(&sp.ctrl[i], &points[static_cast<std::size_t>(i)], w > 0 ? w : 1.0);
      sp.params[i] = static_cast<double>(i) / k;
    }
    // Knots 2, 2, 2, 2, 5, 5, 5, 5 have a span of 3 and become 0, 0, 0, 0, 1, 1, 1, 1. A span of 0
    // would divide by zero, so such knots stay as read.
    for (std::size_t i = 0; i < knots.size(); ++i) sp.knots[i] = span > 0 ? (knots[i] - k0) / span : knots[i];
    sp.ctrl_count = static_cast<std::int16_t>(k + 1);
    sp.knot_count = static_cast<std::int16_t>(knots.size());
    result = obj_alloc(OT_SPLINE);
    if (result && !spline_to_object_data(&sp, ent_data_as<SPLINE_DATA>(result))) {
      obj_destroy(result, nullptr);
      result = nullptr;
    }
    // The working spline is freed before the result is tested, so success and failure both pass
    // this line.
    spline_free(&sp);
    if (!result) return 0;
    omod_set_default_attrs(result);
    // A result of 0 is a failure and drops the curve, and 1 adds the simple mark. Other results
    // keep the curve without that mark.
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

// The curve is swept along a straight line, as a ruled surface between it and a shifted copy. The
// point read is where the curve's start ends up, not the shift itself.
int iges_import_tabulated_cylinder(IGES_CTX* ctx) {
  IgesParams p(ctx);
  std::int32_t pointer = 0;
  D_POINT to{};
  if (ctx->current->form != 0 || !p.start(122) || !p.integer(&pointer) || !p.point(&to) || !p.finish()) return 0;
  IGES_DE* de = referenced(ctx, pointer);
  if (!de) return 0;
  D_POINT from{};
  geo_curve_end_point(de->object, &from, 0);
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(de->object, &copy, 0, nullptr) || !copy) return 0;
  MAT4 shift;
  mat4_identity(&shift);
  // A curve starting at (1,0,0) with the target (1,0,5) moves by (0,0,5). Both points are in
  // drawing units: the reader scaled one and the other comes from a converted object.
  const D_POINT by{to.x - from.x, to.y - from.y, to.z - from.z};
  mat4_translate(&shift, &by);
  ENT_HEADER* body = nullptr;
  if (obj_transform_tree(copy, &shift)) {
    const int type = de->object->type;
    // A spline passes on its own degree; the other curve kinds use 2. A type not in the list below
    // leaves body null, and the entity is not made.
    const int degree = type == OT_SPLINE ? ent_data_as<SPLINE_DATA>(de->object)->degree : 2;
    ENT_HEADER* const curves[2] = {de->object, copy};
    if (type == OT_LINE || type == OT_CIRCLE || type == OT_ARC || type == OT_PATH || type == OT_SPLINE)
      ruled_surface_build(curves, nullptr, degree, degree, 0, 0, &body);
  }
  // The copy served as the second edge and never entered a list, so it is destroyed whether or not
  // a body came out. The original curve stays.
  obj_destroy(copy, nullptr);
  if (!body) return 0;
  entity_made(ctx, body, false);
  return 1;
}

namespace {

// Knots onto 0..1 by the parameter range of their direction.
void normalised_knots(const std::vector<double>& knots, double from, double to, double* out) {
  const double span = to - from;
  // The range decides the scale, not the outer knots: with a range of 0 to 2 a knot at -1 becomes
  // -0.5.
  for (std::size_t i = 0; i < knots.size(); ++i) out[i] = span != 0 ? (knots[i] - from) / span : knots[i];
}

}  // namespace

int iges_import_bspline_surface_build(IGES_CTX* ctx, std::int32_t k1, std::int32_t k2, std::int32_t m1,
                                      std::int32_t m2, const std::int32_t prop[5], const std::vector<double>& s,
                                      const std::vector<double>& t, const std::vector<double>& weights,
                                      const std::vector<D_POINT>& points, const double range[4]) {
  int n1 = k1 + 1, n2 = k2 + 1;
  // The first direction runs fastest in the point and weight lists: with n1 = 4 the place (1, 2)
  // is index 1 + 2 * 4 = 9.
  auto at = [&](int i, int j) { return static_cast<std::size_t>(i + j * n1); };
  const double tol = geo_tolerance;
  // A first-direction border collapsed between the first two rows: the directions swap.
  const bool swap = vec3_equal_tol(&points[at(0, 0)], &points[at(0, 1)], tol) ||
                    vec3_equal_tol(&points[at(n1 - 1, 0)], &points[at(n1 - 1, 1)], tol);
  int du = m1, dv = m2;
  const std::vector<double>* uk = &s;
  const std::vector<double>* vk = &t;
  double ur[2] = {range[0], range[1]}, vr[2] = {range[2], range[3]};
  std::uint16_t closed = (prop[0] ? SURF_CLOSED_FIRST : 0) | (prop[1] ? SURF_CLOSED_SECOND : 0);
  // Whatever belongs to a direction has to change sides together: degree, knots, range and closed
  // flag here, the point counts and the net below. Leaving one out would pair the knots of one
  // direction with the points of the other.
  if (swap) {
    std::swap(du, dv);
    std::swap(uk, vk);
    std::swap(ur[0], vr[0]);
    std::swap(ur[1], vr[1]);
    closed = (prop[0] ? SURF_CLOSED_SECOND : 0) | (prop[1] ? SURF_CLOSED_FIRST : 0);
  }
  const int nu = swap ? n2 : n1, nv = swap ? n1 : n2;
  // Counts above the limit are refused before the builder's arrays are written.
  if (nu > SURF_PARAMS_MAX || nv > SURF_PARAMS_MAX) return 0;
  // surf_state is global, so these values are set anew for each surface, whatever an earlier one
  // left there.
  mat4_identity(&surf_state.construction_frame);
  surf_state.poly_counter = -32767;
  SURF_BUILDER w{};
  SURF_DEF def{};
  SURF_GRID grid{};
  // Each return after this point goes through done, which frees the grid, the record and the
  // builder. They start zeroed, so the early returns hand over empty ones.
  const auto done = [&](int result) {
    surf_grid_free(&grid);
    surf_record_free(&def);
    surf_work_free(&w);
    return result;
  };
  if (!surf_work_alloc(0, du, dv, SURF_NET | closed, &w)) return done(0);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      // The builder takes the net row by row in its own directions. After a swap its place (i, j)
      // is the file's (j, i), which is how the net is turned without moving the source.
      const std::size_t k = swap ? at(j, i) : at(i, j);
      HPOINT h;
      hpoint_from_point(&h, &points[k], weights[k] > 0 ? weights[k] : 1.0);
      if (!barr_append(&w.ctrl, &h)) return done(0);
    }
  for (int i = 0; i < nu; ++i) w.u_params[i] = nu > 1 ? static_cast<double>(i) / (nu - 1) : 0;
  for (int j = 0; j < nv; ++j) w.v_params[j] = nv > 1 ? static_cast<double>(j) / (nv - 1) : 0;
  normalised_knots(*uk, ur[0], ur[1], w.u_knots);
  normalised_knots(*vk, vr[0], vr[1], w.v_knots);
  w.u_knot_count = static_cast<std::int16_t>(uk->size());
  w.v_knot_count = static_cast<std::int16_t>(vk->size());
  w.nu = static_cast<std::int16_t>(nu);
  w.nv = static_cast<std::int16_t>(nv);
  if (!surf_work_to_record(&w, &def) || !surf_grid_init(&grid, 2) || !surf_tessellate(&w, &grid)) return done(0);
  // The body is made while the record and the grid still exist; done releases them after the body
  // is in the list.
  ENT_HEADER* body = surf_body_make(&def, &grid);
  if (!body) return done(0);
  lst_append(ctx->list, body);
  if (iges_reader_seams.exchange_resolve_reference) iges_reader_seams.exchange_resolve_reference(body, ctx);
  ctx->current->object = body;
  ++ctx->created;
  return done(1);
}

int iges_import_bspline_surface(IGES_CTX* ctx) {
  IgesParams p(ctx);
  std::int32_t k1 = 0, k2 = 0, m1 = 0, m2 = 0, prop[5] = {};
  // k1 and k2 are the highest point indices of the two directions, m1 and m2 the degrees. With k1
  // = 3 and k2 = 2 the net has 4 * 3 = 12 points and as many weights.
  if (!p.start(128) || !p.integer(&k1) || !p.integer(&k2) || !p.integer(&m1) || !p.integer(&m2)) return 0;
  for (std::int32_t& v : prop)
    if (!p.integer(&v)) return 0;
  // Checked before anything is sized: counts a spline holds, values read one by one.
  if (k1 < 1 || k2 < 1 || m1 < 1 || m2 < 1 || k1 + m1 + 2 >= 32767 || k2 + m2 + 2 >= 32767 ||
      std::int64_t{k1 + 1} * (k2 + 1) >= 32767)
    return 0;
  // Values are appended one at a time and reading stops at the record's end, so the vectors grow
  // with what the file holds and not with the counts it announces.
  auto reals = [&](std::int64_t count, std::vector<double>* out) {
    for (std::int64_t i = 0; i < count; ++i) {
      double v;
      if (p.ended() || !p.real(&v)) return false;
      out->push_back(v);
    }
    return true;
  };
  std::vector<double> s, t, weights;
  std::vector<D_POINT> points;
  const std::int64_t n = std::int64_t{k1 + 1} * (k2 + 1);
  // The order is that of the file: knots of the first direction, knots of the second, weights,
  // then the points and the two parameter ranges.
  if (!reals(k1 + m1 + 2, &s) || !reals(k2 + m2 + 2, &t) || !reals(n, &weights)) return 0;
  for (std::int64_t i = 0; i < n; ++i) {
    D_POINT q;
    if (p.ended() || !p.point(&q)) return 0;
    points.push_back(q);
  }
  double range[4];
  for (double& r : range)
    if (!p.real(&r)) return 0;
  if (!p.finish()) return 0;
  return iges_import_bspline_surface_build(ctx, k1, k2, m1, m2, prop, s, t, weights, points, range);
}

namespace {

// A rational curve piece of degree 2 whose end points have weight 1 and whose middle point has
// weight w. In the direction form p1 is an offset and not a place, and w is 0.
struct ConicSeg {
  D_POINT p0, p1, p2;
  double w;
  bool p1_direction;  // p1 a direction (weight 0), the tangents parallel
};

// The halves of a segment at its middle, with their middle weight.
void conic_halves(const ConicSeg& c, ConicSeg* a, ConicSeg* b) {
  D_POINT q, r;
  if (c.p1_direction) {
    // For a half circle from (1,0) to (-1,0) with direction (0,1) this gives q = (1,1) and r =
    // (-1,1). Their middle (0,1) is the top of the circle, and the new weight is the root of 1/2,
    // 0.7071.
    q = {c.p0.x + c.p1.x, c.p0.y + c.p1.y, c.p0.z + c.p1.z};
    r = {c.p2.x + c.p1.x, c.p2.y + c.p1.y, c.p2.z + c.p1.z};
  } else {
    const double k = 1 + c.w;
    q = {(c.p0.x + c.w * c.p1.x) / k, (c.p0.y + c.w * c.p1.y) / k, (c.p0.z + c.w * c.p1.z) / k};
    r = {(c.w * c.p1.x + c.p2.x) / k, (c.w * c.p1.y + c.p2.y) / k, (c.w * c.p1.z + c.p2.z) / k};
  }
  const D_POINT m{(q.x + r.x) / 2, (q.y + r.y) / 2, (q.z + r.z) / 2};
  // Dividing by the middle point's weight brings the end weights of both halves back to 1, which
  // this form relies on. The halves have true middle points, so the direction form is gone after
  // one step.
  const double w = std::sqrt((1 + c.w) / 2);
  *a = {c.p0, q, m, w, false};
  *b = {m, r, c.p2, w, false};
}

}  // namespace

int conic_arc_to_spline(const double conic[6], const D_POINT* start, const D_POINT* end, double zt,
                        SPLINE_DATA* out) {
  const double A = conic[0], B = conic[1], C = conic[2], D = conic[3], E = conic[4], F = conic[5];
  constexpr double tol = 1e-6;
  // The determinant of the conic's symmetric matrix. It vanishes for pairs of lines and single
  // points, which have no arc to build.
  const double det = A * (C * F - E * E / 4) - B / 2 * (B / 2 * F - E / 2 * D / 2) + D / 2 * (B / 2 * E / 2 - C * D / 2);
  if (std::fabs(det) < tol) return 0;
  const double x1 = start->x, y1 = start->y, x2 = end->x, y2 = end->y;
  // The shoulder point between the ends, for a conic in standard position.
  const double g = A * C - B * B / 4;
  D_POINT s{0, 0, zt};
  if (std::fabs(g) < tol) {
    if (std::fabs(A) > tol && std::fabs(E) > tol) {
      s.x = (x2 > x1 ? 1 : -1) * (x1 + x2) / 2;
      s.y = -(A / E) * s.x * s.x;
    } else if (std::fabs(C) > tol && std::fabs(D) > tol) {
      s.y = (y2 > y1 ? 1 : -1) * (y1 + y2) / 2;
      s.x = -(C / D) * s.y * s.y;
    } else {
      return 0;
    }
  } else if (g > tol) {
    // Both quotients have to be positive for real half axes, since their roots are taken next.
    // With A = 1, C = 4 and F = -4 the half axes are 2 and 1.
    if (-C * det < -tol || -F / A <= 0 || -F / C <= 0) return 0;
    const double a = std::sqrt(-F / A), b = std::sqrt(-F / C);
    if (a <= tol) return 0;
    // Eccentric anomalies with their quadrants: an angle from x alone puts the
    // shoulder of an arc that runs below the x axis off its middle, and the
    // weight made through it leaves the ellipse.
    const double t1 = std::atan2(y1 / b, x1 / a);
    double t2 = std::atan2(y2 / b, x2 / a);
    // The arc runs counterclockwise from start to end, so an end angle below the start's gets a
    // full turn. On the ellipse with half axes 2 and 1, from (2,0) to (0,1), the angles are 0 and
    // 90 degrees and the shoulder is at 45: (1.414, 0.707).
    if (t2 < t1) t2 += 2 * 3.14159265358979323846;
    const double tm = (t1 + t2) / 2;
    s.x = a * std::cos(tm);
    s.y = b * std::sin(tm);
  } else if (A * F < -tol && C * F > tol) {
    const double a = std::sqrt(-F / A), b = std::sqrt(F / C);
    const double t1 = std::atan(y1 / b), t2 = std::atan(y2 / b);
    const double tm = (t2 > t1 ? 1 : -1) * (t1 + t2) / 2;
    s.x = a / std::cos(tm);
    s.y = b * std::tan(tm);
  } else if (A * F > tol && C * F < -tol) {
    const double a = std::sqrt(F / A), b = std::sqrt(-F / C);
    const double t1 = std::atan(x1 / a), t2 = std::atan(x2 / a);
    const double tm = (t2 > t1 ? 1 : -1) * (t1 + t2) / 2;
    s.x = a * std::tan(tm);
    s.y = b / std::cos(tm);
  } else {
    return 0;
  }
  // The middle control point: where the end tangents meet, weighted to pass through s.
  const D_POINT p0{x1, y1, zt}, p2{x2, y2, zt};
  // The tangent at a point is the curve's gradient turned by a right angle. On the unit circle
  // (1,0) gives (0,2) and (0,1) gives (-2,0).
  const double d0x = -(B * x1 + 2 * C * y1 + E), d0y = 2 * A * x1 + B * y1 + D;
  const double d2x = -(B * x2 + 2 * C * y2 + E), d2y = 2 * A * x2 + B * y2 + D;
  const double cross = d0x * d2y - d0y * d2x;
  const D_POINT mid{(x1 + x2) / 2, (y1 + y2) / 2, zt};
  ConicSeg whole{p0, {}, p2, 0, false};
  // Compared with the product of both lengths, this tests the sine of the angle between the
  // tangents, so the size of the coefficients does not matter. Parallel tangents never meet, so
  // the middle point becomes the direction from the chord's middle to the shoulder.
  if (std::fabs(cross) < tol * std::hypot(d0x, d0y) * std::hypot(d2x, d2y)) {
    whole.p1 = {s.x - mid.x, s.y - mid.y, 0};
    whole.p1_direction = true;
  } else {
    // Follows the start tangent to the end tangent. For the quarter circle cross is 4 and u is 2 /
    // 4 = 0.5, so the middle point is (1,0) + 0.5 * (0,2) = (1,1).
    const double u = ((x2 - x1) * d2y - (y2 - y1) * d2x) / cross;
    whole.p1 = {x1 + u * d0x, y1 + u * d0y, zt};
    const D_POINT to_p1{whole.p1.x - s.x, whole.p1.y - s.y, 0};
    const double len2 = to_p1.x * to_p1.x + to_p1.y * to_p1.y;
    // A shoulder on the middle point would make the next division one by zero.
    if (len2 < tol * tol) return 0;
    // At its middle the piece passes through (mid + w * p1) / (1 + w); solved for w, that is the
    // ratio of s - mid to p1 - s. The quarter circle gives 0.2071 / 0.2929 = 0.7071.
    whole.w = ((s.x - mid.x) * to_p1.x + (s.y - mid.y) * to_p1.y) / len2;
  }
  // conic_halves divides by 1 + w and takes the root of half of it, so w has to be above -1.
  if (!whole.p1_direction && whole.w <= -1) return 0;
  // The direction form keeps this value and so is halved at least once. That is needed because a
  // direction cannot be written as an ordinary control point below.
  int segments = 2;
  if (!whole.p1_direction) {
    const double ax = p0.x - whole.p1.x, ay = p0.y - whole.p1.y, bx = p2.x - whole.p1.x, by = p2.y - whole.p1.y;
    const double alpha = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    if (whole.w >= 1 || (whole.w > 0 && alpha > 3.14159265358979323846 / 3)) segments = 1;
    else if (whole.w < 0 && alpha > 3.14159265358979323846 / 2) segments = 4;
  }
  std::vector<ConicSeg> pieces{whole};
  // Each round doubles the number of pieces, from 1 to 2 to 4, and keeps them in order from start
  // to end. Halving does not change the curve's shape.
  while (static_cast<int>(pieces.size()) < segments) {
    std::vector<ConicSeg> next;
    for (const ConicSeg& c : pieces) {
      ConicSeg a, b;
      conic_halves(c, &a, &b);
      next.push_back(a);
      next.push_back(b);
    }
    pieces = next;
  }
  // Neighbouring pieces share their joint: two pieces need 5 points, not 6.
  const int n = 2 * segments + 1;
  SPLINE sp;
  if (!spline_init(2, SPL_RATIONAL, &sp, n)) return 0;
  int k = 0;
  hpoint_from_point(&sp.ctrl[k++], &pieces[0].p0, 1.0);
  for (const ConicSeg& c : pieces) {
    hpoint_from_point(&sp.ctrl[k++], &c.p1, c.w);
    hpoint_from_point(&sp.ctrl[k++], &c.p2, 1.0);
  }
  std::vector<double> knots{0, 0, 0};
  // Each joint between pieces is a double knot, so the spline passes through it. Two pieces give
  // 0, 0, 0, 0.5, 0.5, 1, 1, 1: eight knots, as 5 points of degree 2 require.
  for (int i = 1; i < segments; ++i) {
    knots.push_back(static_cast<double>(i) / segments);
    knots.push_back(static_cast<double>(i) / segments);
  }
  knots.insert(knots.end(), {1, 1, 1});
  for (std::size_t i = 0; i < knots.size(); ++i) sp.knots[i] = knots[i];
  for (int i = 0; i < n; ++i) sp.params[i] = static_cast<double>(i) / (n - 1);
  sp.ctrl_count = static_cast<std::int16_t>(n);
  sp.knot_count = static_cast<std::int16_t>(knots.size());
  const int ok = spline_to_object_data(&sp, out);
  spline_free(&sp);
  return ok;
}

// The six coefficients describe the conic in file units and cannot be scaled like points. The
// spline is therefore built in those units first and moved as a whole afterwards.
int iges_import_conic_arc(IGES_CTX* ctx) {
  IgesParams p(ctx);
  double conic[6], zt = 0, ends[4];
  if (ctx->current->form != 1 || !p.start(104)) return 0;
  for (double& v : conic)
    if (!p.real(&v)) return 0;
  if (!p.real(&zt)) return 0;
  for (double& v : ends)
    if (!p.real(&v)) return 0;
  if (!p.finish()) return 0;
  const D_POINT start{ends[0], ends[1], zt}, end{ends[2], ends[3], zt};
  ENT_HEADER* e = obj_alloc(OT_SPLINE);
  if (!e) return 0;
  if (!conic_arc_to_spline(conic, &start, &end, zt, ent_data_as<SPLINE_DATA>(e))) {
    // Clears whatever the failed conversion may have left in the data, so that destroying the
    // object finds no partly built spline.
    std::memset(ent_data(e), 0, sizeof(SPLINE_DATA));
    obj_destroy(e, nullptr);
    return 0;
  }
  omod_set_default_attrs(e);
  // Built in the file's units: the unit scale, then the entity's matrix.
  if (!obj_transform_tree(e, &ctx->import_matrix)) {
    obj_destroy(e, nullptr);
    return 0;
  }
  return curve_made(ctx, e);
}

int iges_import_surface_of_revolution(IGES_CTX* ctx) {
  IgesParams p(ctx);
  std::int32_t axis_pointer = 0, curve_pointer = 0;
  double sa = 0, ta = 0;
  if (ctx->current->form != 0 || !p.start(120) || !p.integer(&axis_pointer) || !p.integer(&curve_pointer) ||
      !p.real(&sa) || !p.real(&ta) || !p.finish())
    return 0;
  IGES_DE* axis = referenced(ctx, axis_pointer);
  // referenced has made sure that there is an object, so its type can be read; an axis that is not
  // a Line is refused.
  if (!axis || axis->object->type != OT_LINE) return 0;
  IGES_DE* curve = referenced(ctx, curve_pointer);
  if (!curve) return 0;
  const LINE_DATA a = *ent_data_as<LINE_DATA>(axis->object);
  const D_POINT dir{a.end.x - a.start.x, a.end.y - a.start.y, a.end.z - a.start.z};
  D_POINT g0{}, g1{};
  geo_curve_end_point(curve->object, &g0, 0);
  geo_curve_end_point(curve->object, &g1, 1);
  if (curve->object->type == OT_LINE) {
    // A straight generatrix must lie in one plane with the axis.
    const D_POINT u{g1.x - g0.x, g1.y - g0.y, g1.z - g0.z};
    D_POINT n;
    const D_POINT to_a{a.start.x - g0.x, a.start.y - g0.y, a.start.z - g0.z};
    const D_POINT to_b{a.end.x - g0.x, a.end.y - g0.y, a.end.z - g0.z};
    // n is the normal of the plane through the generatrix and the axis start. If that start lies
    // on the generatrix's line the product vanishes, and the axis end is tried instead.
    vec3_cross(&u, &to_a, &n);
    if (std::sqrt(vec3_dot(&n, &n)) < geo_tolerance) vec3_cross(&u, &to_b, &n);
    const double len = std::sqrt(vec3_dot(&n, &n));
    // The quotients are the distances of the two axis ends from that plane. When both products
    // vanish the two lines coincide, there is no single plane to test, and the check is passed
    // over.
    if (len >= geo_tolerance &&
        (std::fabs(vec3_dot(&n, &to_a)) / len > geo_tolerance || std::fabs(vec3_dot(&n, &to_b)) / len > geo_tolerance))
      return 0;
  }
  // The axis frame: A at the origin, the axis along z, the generatrix's start at angle 0.
  MAT4 frame;
  mat4_identity(&frame);
  const D_POINT minus_a{-a.start.x, -a.start.y, -a.start.z};
  // The shift has to come before the turn: the alignment keeps the origin fixed, so the axis must
  // pass through it by then.
  mat4_translate(&frame, &minus_a);
  if (!mat4_align_z_to_dir(&frame, &dir, 1)) return 0;
  D_POINT f0, fo;
  const D_POINT origin{0, 0, 0};
  mat4_xform_point(&frame, &g0, &f0);
  mat4_xform_point(&frame, &origin, &fo);
  mat4_rotate_axis(&frame, -3, -std::atan2(f0.y - fo.y, f0.x - fo.x));
  REVOLVE_REC rec{};
  rec.profile = curve->object;
  // The profile sweeps from angle 0 by the difference of the two angles; the start angle itself is
  // added by the placing matrix after the body is made.
  rec.angle = ta - sa;
  rec.to_axis = frame;
  if (!revolve_make_body(&rec) || !rec.out) return 0;
  // The sweep from the generatrix turned on to SA, then back to the world.
  MAT4 back, place;
  mat4_identity(&place);
  mat4_rotate_axis(&place, -3, sa);
  // The body is in no list yet, so each failure from here on has to destroy it.
  if (!mat4_invert(&frame, &back)) {
    obj_destroy(rec.out, nullptr);
    return 0;
  }
  mat4_premultiply(&place, &back);
  if (!obj_transform_tree(rec.out, &place)) {
    obj_destroy(rec.out, nullptr);
    return 0;
  }
  entity_made(ctx, rec.out, false);
  return 1;
}
