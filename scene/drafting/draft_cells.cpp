// The drafting objects' cells of the method table.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"

namespace {

// Grows the walk's box by every stroke end point and counts the strokes.
struct StrokeExtents {
  OBJ_EXTENTS_WALK* walk;
  int strokes;
};
int stroke_extents_segment(const D_POINT* a, const D_POINT* b, void* user) {
  auto* x = static_cast<StrokeExtents*>(user);
  ext_two_points(a, b, x->walk);
  ++x->strokes;
  return 1;
}

// Whether the object's frame, and the walk's transform after it, take each
// axis onto an axis (scaled, turned by quarter turns, mirrored): the box of
// a box's corners in that frame is then the box of what the box bounds.
bool keeps_axes(const MAT4& frame, const OBJ_EXTENTS_WALK* e) {
  MAT4 m = frame;
  if (e->transform) mat4_premultiply(&m, e->transform);
  for (int r = 0; r < 3; ++r) {
    const double a[3] = {std::fabs(m.m[4 * r]), std::fabs(m.m[4 * r + 1]), std::fabs(m.m[4 * r + 2])};
    const double big = std::max({a[0], a[1], a[2]});
    int across = 0;
    for (double v : a) across += v > 1e-12 * big ? 1 : 0;
    if (across > 1) return false;
  }
  return true;
}

// The text laid out in its own frame: its stored box (the box of its
// strokes, made with the text) when it has one, else its strokes; 0 when
// nothing can be laid out.
int text_layout_box(const TEXT_REC& t, D_POINT box[2]) {
  const D_POINT lo = t.box[0], hi = t.box[1];
  if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z && (lo.x < hi.x || lo.y < hi.y)) {
    box[0] = lo;
    box[1] = hi;
    return 1;
  }
  OBJ_EXTENTS_WALK own{};
  own.box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  own.box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  StrokeExtents x{&own, 0};
  const TEXT_STYLE style = t.style;
  if (draft_draw_text_blocks(t.font, t.text, &style, nullptr, &stroke_extents_segment, &x) != 1 || !x.strokes)
    return 0;
  box[0] = own.box[0];
  box[1] = own.box[1];
  return 1;
}

// The four corners of the text's box (draft_text_pair_out) through its
// placement, and its insertion point; the point alone when the text cannot
// be laid out.
int ext_text(const void* data, OBJ_EXTENTS_WALK* e) {
  TEXT_REC t;
  std::memcpy(&t, data, sizeof t);
  const MAT4 placement = t.placement;
  OBJ_EXTENTS_WALK own{};
  own.box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  own.box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  if (draft_text_pair_out(OT_TEXT, &t, &own)) {
    const D_POINT lo = own.box[0], hi = own.box[1];
    for (int k = 0; k < 4; ++k) {
      const D_POINT c{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, 0};
      D_POINT p;
      mat4_xform_point(&placement, &c, &p);
      ext_point_inline(p, e);
    }
  }
  const D_POINT origin{0, 0, 0};
  D_POINT at;
  mat4_xform_point(&placement, &origin, &at);
  return ext_point_inline(at, e);
}

// What the note draws (draft_draw_note_object). Its walk has put the
// placement into the transform: the text goes in its own frame, the leader's
// model points back through the placement (left out when it has no inverse).
int ext_draft_item(const void* data, OBJ_EXTENTS_WALK* e) {
  NOTE_REC n;
  std::memcpy(&n, data, sizeof n);
  const MAT4 placement = n.placement;
  MAT4 back;
  if (draft_placement_invertible(&placement) && mat4_invert(&placement, &back))
    for (const D_POINT p : {D_POINT(n.points[0]), D_POINT(n.points[1])}) {
      D_POINT q;
      mat4_xform_point(&back, &p, &q);
      ext_point_inline(q, e);
    }
  StrokeExtents x{e, 0};
  const TEXT_STYLE style = n.style;
  draft_draw_text_blocks(n.font, n.text, &style, nullptr, &stroke_extents_segment, &x);
  return 1;
}

struct DimExtents {
  MAT4 frame;
  OBJ_EXTENTS_WALK* walk;
};
int dim_extents_segment(const D_POINT* a, const D_POINT* b, void* user) {
  auto* x = static_cast<DimExtents*>(user);
  D_POINT p;
  mat4_xform_point(&x->frame, a, &p);
  ext_point_inline(p, x->walk);
  mat4_xform_point(&x->frame, b, &p);
  ext_point_inline(p, x->walk);
  return 1;
}

// What the dimension draws, rebuilt from its block; its points alone when it
// cannot be drawn.
int ext_dimension(const void* data, OBJ_EXTENTS_WALK* e) {
  DIM_REC d;
  std::memcpy(&d, data, sizeof d);
  DimExtents x{d.frame, e};
  // A text along the axes counts by its box: its glyphs need not be drawn.
  const bool outline = keeps_axes(x.frame, e);
  if (outline ? dim_rebuild_outline(&d, &dim_extents_segment, &x) : dim_rebuild_from_block(&d, &dim_extents_segment, &x))
    return 1;
  std::memcpy(&d, data, sizeof d);
  const D_POINT pts[4] = {d.ends[0], d.ends[1], d.objects[0], d.objects[1]};
  dim_extents_segment(&pts[0], &pts[1], &x);
  dim_extents_segment(&pts[2], &pts[3], &x);
  return 1;
}

int transform_dim(void* data, const MAT4* m) { return dim_transform(static_cast<DIM_REC*>(data), m); }

std::int32_t text_block_of(const ENT_HEADER* e) {
  int font_at = 0, text_at = 0;
  return draft_ref_offsets(e->type, &font_at, &text_at) ? draft_ref_get(e, text_at) : 0;
}

// Fonts stay loaded for the run; the text block goes with its last user.
int release_drafting(ENT_HEADER* e) {
  draft_text_release(text_block_of(e));
  return 1;
}

int copy_drafting(const ENT_HEADER* source, ENT_HEADER* copy) {
  std::memcpy(ent_data(copy), ent_data(source), static_cast<std::size_t>(omod_type_memory_size(source->type)));
  draft_text_use(text_block_of(copy));
  return 1;
}

int provide_drafting_cells() {
  int ok = omod_set_cell(omod_ops.omod_op_extents, OT_TEXT, omod_cell(&ext_text)) &&
           omod_set_cell(omod_ops.omod_op_extents, OT_DIM, omod_cell(&ext_dimension)) &&
           omod_set_cell(omod_ops.omod_op_extents, OT_NOTE, omod_cell(&ext_draft_item)) &&
           omod_set_cell(omod_ops.omod_op_transform, OT_DIM, omod_cell(&transform_dim));
  for (int type : {OT_TEXT, OT_DIM, OT_NOTE})
    ok = ok && omod_set_cell(omod_ops.omod_op_release, type, omod_cell(&release_drafting)) &&
         omod_set_cell(omod_ops.omod_op_copy, type, omod_cell(&copy_drafting));
  return ok;
}

}  // namespace

int draft_placement_invertible(const MAT4* m) {
  if (!mat4_is_mirror(m)) return 1;
  MAT4 turned = *m;
  for (int r = 0; r < 3; ++r) turned.m[4 * r] = -turned.m[4 * r];
  return !mat4_is_mirror(&turned);
}

int draft_text_pair_out(int type, const void* element, OBJ_EXTENTS_WALK* e) {
  TEXT_REC t;
  if (type == OT_TEXT) {
    std::memcpy(&t, element, sizeof t);
  } else if (type == OT_NOTE) {
    NOTE_REC n;
    std::memcpy(&n, element, sizeof n);
    std::memset(&t, 0, sizeof t);
    t.style = n.style;
    t.font = n.font;
    t.text = n.text;
  } else {
    return 0;
  }
  if (draft_block_list(t.text) != DRAFT_LIST_TEXTS) return 0;
  D_POINT box[2];
  if (!text_layout_box(t, box)) return 0;
  const TEXT_STYLE style = t.style;
  const double half = style.height * draft_text_height() / 2;
  box[0].x -= half, box[0].y -= half;
  box[1].x += half, box[1].y += half;
  return ext_two_points(&box[0], &box[1], e);
}

bool draft_ref_offsets(int type, int* font_at, int* text_at) {
  switch (type) {
    case OT_TEXT:
      *font_at = offsetof(TEXT_REC, font);
      *text_at = offsetof(TEXT_REC, text);
      return true;
    case OT_DIM:
      *font_at = offsetof(DIM_REC, style) + offsetof(DIM_TEXT_STYLE, font);
      *text_at = offsetof(DIM_REC, style) + offsetof(DIM_TEXT_STYLE, text_template);
      return true;
    case OT_NOTE:
      *font_at = offsetof(NOTE_REC, font);
      *text_at = offsetof(NOTE_REC, text);
      return true;
    default:
      return false;
  }
}

std::int32_t draft_ref_get(const ENT_HEADER* e, int at) {
  std::int32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(ent_data(e)) + at, 4);
  return v;
}

void draft_ref_put(ENT_HEADER* e, int at, std::int32_t block) {
  std::memcpy(static_cast<std::uint8_t*>(ent_data(e)) + at, &block, 4);
}

int drafting_install() { return omod_add_cell_provider(&provide_drafting_cells); }
