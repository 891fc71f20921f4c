/*
 * Turns the holes of a panel section into drawing objects on the record's own object list.
 * CollectSectionHoles copies the section holes into a temporary array, where FindHoleFace moves
 * their axes into drawing coordinates and tags them with a face index. DrawPanelHoles then sorts
 * them by kind, draws the symbols and gathers centres until the kind changes, at which point the x
 * and y chains of the finished kind are drawn. Labels follow in a second pass over the drawn
 * holes, and the extents are widened last so that they take in the chains and labels too.
 */
#include "furniture/drawing/panel_holes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/text/numbers/numtext.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"

namespace {

constexpr std::uint8_t kLineSolid = 0;
constexpr std::uint8_t kLineDashed = 3;
constexpr std::uint8_t kLineCentre = 5;
constexpr std::uint8_t kArrowDot = 4;
constexpr double kChainMinStep = 1.0;

// Rounds ten times the width to the nearest whole number: 0.5 gives 5.5, stored as 5. The clamp
// comes before the cast because converting a double outside the byte's range is undefined; a width
// of 30 ends at 255.
std::uint8_t ph_weight(double width) {
  return static_cast<std::uint8_t>(std::clamp(width * 10 + 0.5, 0.0, 255.0));
}

const SECTION_FACE* ph_face(const SECTION_DATA* record, std::int32_t i) {
  return static_cast<const SECTION_FACE*>(barr_at(&record->faces, i));
}

// The larger of the other coordinate stays where two points share one.
void ph_merge(std::vector<D_POINT>* list, const D_POINT& p, int axis) {
  // Keeps one point per distinct coordinate along the axis, within the tolerance. For the x axis,
  // (100, 50) followed by (100, 200) leaves the single point (100, 200), so holes in one column
  // give one chain point.
  for (D_POINT& q : *list) {
    const bool same = axis == HOLE_AXIS_X ? std::fabs(q.x - p.x) <= geo_tolerance : std::fabs(q.y - p.y) <= geo_tolerance;
    if (!same) continue;
    if (axis == HOLE_AXIS_X)
      q.y = std::max(q.y, p.y);
    else
      q.x = std::max(q.x, p.x);
    return;
  }
  list->push_back(p);
}

template <typename T>
void ph_sort(std::vector<T>* v, int (*cmp)(const T*, const T*)) {
  // Turns a three-way comparator into the less-than test the library wants. The sort is stable, so
  // holes of one kind keep their input order.
  std::stable_sort(v->begin(), v->end(), [cmp](const T& a, const T& b) { return cmp(&a, &b) < 0; });
}

std::string ph_number(double value) {
  char out[TEXT_NUMBER_SIZE];
  text_format_number_trim(value, 0, 3, 1, 0, out);
  std::string s;
  // Blanks are dropped so that the string's length counts printed characters only; DrawHoleChain
  // estimates the text width from that length.
  for (const char* c = out; *c; ++c)
    if (*c != ' ') s += *c;
  return s;
}

void ph_append(ENT_LIST* out, ENT_HEADER* e) {
  if (out) lst_append(out, e);
}

}  // namespace

int HoleCmpXAsc(const D_POINT* a, const D_POINT* b) { return a->x < b->x ? -1 : a->x > b->x ? 1 : 0; }
int HoleCmpXDesc(const D_POINT* a, const D_POINT* b) { return -HoleCmpXAsc(a, b); }
int HoleCmpYAsc(const D_POINT* a, const D_POINT* b) { return a->y < b->y ? -1 : a->y > b->y ? 1 : 0; }
int HoleCmpYDesc(const D_POINT* a, const D_POINT* b) { return -HoleCmpYAsc(a, b); }
int HoleCmpKind(const HOLE_ITEM* a, const HOLE_ITEM* b) { return (a->kind > b->kind) - (a->kind < b->kind); }

// Kind and count come first so that entries sharing both lie side by side, which the label loop in
// DrawPanelHoles relies on. The position then decides which entry ends the run and so carries the
// leader.
int HoleCmpDimEntry(const HOLE_DIM_ENTRY* a, const HOLE_DIM_ENTRY* b) {
  if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
  if (a->count != b->count) return a->count < b->count ? -1 : 1;
  if (std::fabs(a->centre.y - b->centre.y) > geo_tolerance) return a->centre.y < b->centre.y ? -1 : 1;
  return HoleCmpXAsc(&a->centre, &b->centre);
}

void SetObjectPen(ENT_HEADER* object, std::uint8_t weight, std::uint8_t line_type, std::uint8_t colour) {
  if (!object) return;
  object->line_width = weight;
  object->line_type = line_type;
  object->colour = colour;
}

int DrawHoleSymbol(const HOLE_DRAW_SETTINGS* settings, const HOLE_ITEM* hole, int kind, const D_POINT* centre,
                   ENT_LIST* out) {
  const D_POINT axis{0, 0, 1};
  ENT_HEADER* circle = obj_new_circle(centre, hole->radius, &axis);
  if (!circle) return 0;
  SetObjectPen(circle, ph_weight(settings->main_width), kind == 1 ? kLineSolid : kLineDashed, settings->colour);
  ph_append(out, circle);
  // Half the length of a centre line: radius 4 with overhang 2 gives 6, so both lines are 12 long.
  const double half = hole->radius + settings->overhang;
  const D_POINT ends[2][2] = {{{centre->x - half, centre->y, centre->z}, {centre->x + half, centre->y, centre->z}},
                              {{centre->x, centre->y - half, centre->z}, {centre->x, centre->y + half, centre->z}}};
  for (const auto& e : ends) {
    ENT_HEADER* line = obj_new_line(&e[0], &e[1]);
    if (!line) return 0;
    SetObjectPen(line, ph_weight(settings->thin_width), kLineCentre, settings->colour);
    ph_append(out, line);
  }
  return 1;
}

int DrawHoleChain(const std::vector<D_POINT>& points, const DIM_TEXT_STYLE* style, int kind, double position,
                  int axis, double angle, const HOLE_DRAW_SETTINGS* settings, bool last, ENT_LIST* out) {
  (void)angle;  // the chains run along the drawing's axes
  std::vector<std::size_t> steps;
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The difference is signed because the points may run in either direction; only its size
    // counts. With x at 0, 0.5 and 100 only index 2 is kept, giving one dimension from 0.5 to 100.
    // Fewer than two points give no steps and the answer 1.
    const double d = axis == HOLE_AXIS_X ? points[i].x - points[i - 1].x : points[i].y - points[i - 1].y;
    if (std::fabs(d) > kChainMinStep) steps.push_back(i);
  }
  int result = 1;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const D_POINT& a = points[steps[k] - 1];
    const D_POINT& b = points[steps[k]];
    // Both ends on one line along the axis, so the dimension measures along it.
    const D_POINT first = a;
    const D_POINT second = axis == HOLE_AXIS_X ? D_POINT{b.x, a.y, a.z} : D_POINT{a.x, b.y, a.z};
    const D_POINT text = axis == HOLE_AXIS_X ? D_POINT{(a.x + b.x) / 2, position, a.z}
                                             : D_POINT{position, (a.y + b.y) / 2, a.z};
    const double measured = std::fabs(axis == HOLE_AXIS_X ? b.x - a.x : b.y - a.y);
    ENT_HEADER* dim = dim_create(&first, &second, &text, 0, nullptr, nullptr, measured, 1.0);
    if (!dim) {
      result = 0;
      // A failed dimension does not stop the chain; the remaining steps are still drawn.
      continue;
    }
    auto* d = ent_data_as<DIM_REC>(dim);
    // This is the hole kind of the group, not the front or back kind that DrawHoleSymbol takes.
    if (kind == 1 || kind == 2) {
      d->d.arrow_kind[0] = kArrowDot;
      d->d.arrow_kind[1] = 0;
      d->d.flags = static_cast<std::uint16_t>(d->d.flags | DIM_FLAG_KINDS_SET);
    }
    // Only the two end dimensions have free space beside them, so only their texts may move out.
    // In a chain of one step the text goes before it, as k == 0 is tested first.
    if (last && style && (k == 0 || k + 1 == steps.size())) {
      const double size = drafting_state.draft_settings ? drafting_state.draft_settings->size_factor : 1.0;
      // The width factor is a percentage. Four characters at height 2.5, factor 80 and size 10
      // need 4 x 2.5 x 0.8 x 10 = 80, so on a measured 12.5 the text moves outside.
      const double width = static_cast<double>(ph_number(measured).size()) * style->text.height *
                           style->text.width_factor / 100 * size;
      if (width > measured) d->d.placement = k == 0 ? DIM_TEXT_BEFORE : DIM_TEXT_AFTER;
    }
    SetObjectPen(dim, ph_weight(settings->thin_width), kLineSolid, settings->colour);
    ph_append(out, dim);
  }
  return result;
}

std::string HoleLabelText(int count, double diameter) {
  // "отв." in code page 1251.
  return "%%c" + ph_number(diameter) + " " + std::to_string(count) + "\xEE\xF2\xE2.";
}

ENT_HEADER* HoleLabel(int count, const HOLE_DRAW_SETTINGS* settings, double height, const HOLE_DIM_ENTRY* last) {
  if (!last || count <= 0) return nullptr;
  const double r = last->diameter / 2;
  // The leader leaves the hole at 45 degrees, then runs level under the text.
  const D_POINT p0{last->centre.x + r * std::sqrt(0.5), last->centre.y + r * std::sqrt(0.5), last->centre.z};
  const D_POINT p1{p0.x + 2 * height, p0.y + 2 * height, p0.z};
  const std::string text = HoleLabelText(count, last->diameter);
  // The level part is as long as the estimated text, 0.8 of the height per byte. Code page 1251
  // uses one byte per letter, and "%%c" counts as three: ten bytes at height 5 give 40.
  const D_POINT p2{p1.x + height * 0.8 * static_cast<double>(text.size()), p1.y, p1.z};
  const D_POINT at{p1.x, p1.y + height * 0.25, p1.z};
  GROUP_DATA* data = nullptr;
  ENT_HEADER* group = group_new(nullptr, &data);
  if (!group) return nullptr;
  ENT_HEADER* parts[3] = {obj_new_text(&at, 0, height, 0, text.c_str(), 0), obj_new_line(&p0, &p1),
                          obj_new_line(&p1, &p2)};
  bool ok = true;
  for (ENT_HEADER* e : parts) {
    if (!e) {
      ok = false;
      // The parts that were made must still join the group, so that destroying the group below
      // releases them as well.
      continue;
    }
    SetObjectPen(e, ph_weight(settings->thin_width), kLineSolid, settings->colour);
    lst_append_in_slot(0, &data->members, e);
    e->owner = group;
  }
  // Only the box: a label is no contour, so the group's chain check does not apply.
  D_POINT lo, hi;
  if (!ok || !obj_extents(group, &lo, &hi)) {
    obj_destroy(group, nullptr);
    return nullptr;
  }
  data->box[0] = lo;
  data->box[1] = hi;
  SetObjectPen(group, ph_weight(settings->thin_width), kLineSolid, settings->colour);
  return group;
}

int DrawPanelHoles(SECTION_DATA* panel, const BARR* items, const HOLE_DRAW_SETTINGS* settings) {
  // A ratio of 5 to 2 gives 5 / 2 x 1.5 = 3.75. A zero divisor gives height 0 instead of a
  // division by zero.
  const double height = settings->ratio[1] != 0 ? settings->ratio[0] / settings->ratio[1] * 3 * 0.5 : 0;
  std::vector<HOLE_ITEM> holes;
  for (std::int32_t i = 0; items && i < items->count; ++i)
    holes.push_back(*static_cast<const HOLE_ITEM*>(barr_at(items, i)));
  // The loop below closes a group whenever the kind changes, so holes of one kind must be
  // consecutive or their chains would be split.
  ph_sort(&holes, &HoleCmpKind);
  // Starting from the present extents means the box can grow here but not shrink.
  D_POINT corners[2] = {panel->ext_min, panel->ext_max};
  // Without draft settings the style is null, and DrawHoleChain then skips its check of the end
  // texts.
  const DIM_TEXT_STYLE* style = drafting_state.draft_settings ? &drafting_state.draft_settings->dim_styles[0] : nullptr;
  // The chains stand below and left of the faces.
  double low_x = panel->ext_min.x, low_y = panel->ext_min.y;
  for (std::int32_t i = 0; i < panel->faces.count; ++i) {
    low_x = std::min(low_x, ph_face(panel, i)->box[0]);
    low_y = std::min(low_y, ph_face(panel, i)->box[1]);
  }
  int result = 1;
  std::vector<D_POINT> xs, ys;
  std::vector<HOLE_DIM_ENTRY> entries;
  std::int16_t group_kind = 0;
  std::size_t group_count = 0;
  auto close_group = [&](bool last) {
    if (group_count == 0) return;
    // Mode 1 sorts both chains ascending and mode 2 both descending. Another mode would give x
    // descending and y ascending.
    ph_sort(&xs, settings->mode == 1 ? &HoleCmpXAsc : &HoleCmpXDesc);
    ph_sort(&ys, settings->mode == 2 ? &HoleCmpYDesc : &HoleCmpYAsc);
    // At least 2 units, so the chains keep clear of the faces even when the label height is 0; a
    // height of 15 gives 30.
    const double gap = 2 * std::max(height, 1.0);
    result = DrawHoleChain(xs, style, group_kind, low_y - gap, HOLE_AXIS_X, 0, settings, last, &panel->objects);
    // The call stands left of the && so that the y chain is drawn even when the x chain failed.
    result = DrawHoleChain(ys, style, group_kind, low_x - gap, HOLE_AXIS_Y, GEO_PI / 2, settings, last,
                           &panel->objects) && result;
    xs.clear();
    ys.clear();
    group_count = 0;
  };
  bool started = false;
  for (const HOLE_ITEM& h : holes) {
    // Keeps only holes square to the plane: start and end must agree in x and y and differ in z.
    if (std::fabs(h.end.x - h.start.x) > geo_tolerance || std::fabs(h.end.y - h.start.y) > geo_tolerance ||
        std::fabs(h.end.z - h.start.z) <= geo_tolerance)
      continue;
    if (h.face < 0 || h.face >= panel->faces.count) continue;
    const SECTION_FACE* f = ph_face(panel, h.face);
    const double top = std::max(h.start.z, h.end.z), bottom = std::min(h.start.z, h.end.z);
    const double face_bottom = f->box[2], face_top = f->box[5];
    // The hole must reach into the face's depth by at least the tolerance. For a face from 0 to
    // 16, a hole from -5 to 0 merely touches it and is skipped.
    if (top < face_bottom + geo_tolerance || bottom > face_top - geo_tolerance) continue;
    // The old group is closed before group_kind changes, because close_group reads that variable
    // by reference for the chains it draws.
    if (started && h.kind != group_kind) {
      close_group(false);
    }
    started = true;
    group_kind = h.kind;
    const D_POINT centre{h.start.x, h.start.y, 0};
    // For a face from 0 to 16, a hole from 4 to 16 reaches the top and is drawn solid, while one
    // from 0 to 12 is drawn dashed.
    if (!DrawHoleSymbol(settings, &h, top >= face_top - geo_tolerance ? 1 : 2, &centre, &panel->objects)) result = 0;
    ph_merge(&xs, centre, HOLE_AXIS_X);
    ph_merge(&ys, centre, HOLE_AXIS_Y);
    ++group_count;
    // Every entry counts 1, so the runs below are in effect split by kind alone.
    entries.push_back({centre, 1, h.kind, 2 * h.radius});
  }
  // No change of kind follows the last group, so it is closed here, and it alone gets the end text
  // check.
  close_group(true);
  ph_sort(&entries, &HoleCmpDimEntry);
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && entries[j].kind == entries[i].kind && entries[j].count == entries[i].count) ++j;
    // The run is i to j - 1: its length is the hole count, and its last entry supplies the
    // diameter and the place of the leader.
    ENT_HEADER* label = HoleLabel(static_cast<int>(j - i), settings, height, &entries[j - 1]);
    if (label)
      lst_append(&panel->objects, label);
    else
      result = 0;
    i = j;
  }
  ExtendBoxByObjects(&panel->objects, &corners[0], &corners[1]);
  panel->ext_min = corners[0];
  panel->ext_max = corners[1];
  return result;
}

void ExtendBoxByObjects(const ENT_LIST* list, D_POINT* box_min, D_POINT* box_max) {
  for (ENT_HEADER* e = list ? list->first : nullptr; e; e = e->links[0].next) {
    D_POINT lo, hi;
    if (!obj_extents(e, &lo, &hi)) continue;
    box_min->x = std::min(box_min->x, lo.x);
    box_min->y = std::min(box_min->y, lo.y);
    box_min->z = std::min(box_min->z, lo.z);
    box_max->x = std::max(box_max->x, hi.x);
    box_max->y = std::max(box_max->y, hi.y);
    box_max->z = std::max(box_max->z, hi.z);
  }
}

int FindHoleFace(HOLE_ITEM* item, BARR* items, const SECTION_DATA* record) {
  // The points are overwritten in place, so the item must arrive in model coordinates and go
  // through here only once.
  mat4_xform_point(&record->matrix, &item->start, &item->start);
  mat4_xform_point(&record->matrix, &item->end, &item->end);
  // These are references into the item, ordered by z, so the depth test works whichever way the
  // axis was entered.
  const D_POINT& low = item->end.z < item->start.z ? item->end : item->start;
  const D_POINT& high = item->end.z < item->start.z ? item->start : item->end;
  const double t = geo_tolerance;
  const double max_x = std::max(item->start.x, item->end.x), min_x = std::min(item->start.x, item->end.x);
  const double max_y = std::max(item->start.y, item->end.y), min_y = std::min(item->start.y, item->end.y);
  for (std::int32_t i = 0; i < record->faces.count; ++i) {
    const double* b = ph_face(record, i)->box;
    // The hole's box must overlap the face box by at least the tolerance in all three directions.
    // For a hole square to the plane, the x and y tests check that its centre lies inside the
    // face; the radius plays no part.
    if (b[5] - t < low.z || b[2] + t > high.z || b[0] + t > max_x || b[1] + t > max_y || b[3] - t < min_x ||
        b[4] - t < min_y)
      continue;
    // Set before the append, since the array receives a copy. The first matching face wins, so a
    // hole crossing several faces is listed once.
    item->face = i;
    return barr_append(items, item) ? 1 : 0;
  }
  return 1;
}

int CollectSectionHoles(SECTION_DATA* record, const HOLE_DRAW_SETTINGS* settings) {
  BARR items{};
  barr_init(&items, sizeof(HOLE_ITEM));
  for (std::int32_t i = 0; i < record->holes.count; ++i) {
    const auto* h = static_cast<const SECTION_HOLE*>(barr_at(&record->holes, i));
    HOLE_ITEM item{h->kind, h->radius, h->start, h->end, 0, -1};
    FindHoleFace(&item, &items, record);
  }
  DrawPanelHoles(record, &items, settings);
  barr_free(&items);
  return 1;
}
