/*
 * Moves a panel's description between its group object and memory, and manages the lifetime of
 * what a description owns. PanelDescFromObject resets the description, takes the section draft
 * from the group's Panel member, unpacks the tag-61 blob, and then derives direction, outline,
 * bend and placement, each from its own source. PanelDescToBlob packs only the scalars, the four
 * item arrays and the note; outline, bend, placement, band and section are not in the blob. The
 * put and get helpers must agree byte for byte, since the readers use fixed offsets. CurPanelDesc
 * is the shared current description, which the installed frame slot can reset.
 */
#include "furniture/panels/panel_desc.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/blob_field.h"
#include "furniture/frame/neighbours.h"
#include "geom/curves/contour.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"

PanelDesc CurPanelDesc;

namespace {

// Item records, field by field.
void put_slot(BlobWriter& w, const PanelSlot& s) {
  w.put(s.item), w.put(s.face), w.put(s.position);
  w.put(s.across), w.put(s.width), w.put(s.depth), w.put(s.along), w.put(s.length), w.put(s.angle);
  w.put(s.passes);
}
void get_slot(const std::uint8_t* b, PanelSlot* s) {
  using sf::image_get;
  s->item = image_get<std::int32_t>(b, 0), s->face = image_get<std::int32_t>(b, 4);
  s->position = image_get<std::int32_t>(b, 8);
  s->across = image_get<double>(b, 12), s->width = image_get<double>(b, 20), s->depth = image_get<double>(b, 28);
  s->along = image_get<double>(b, 36), s->length = image_get<double>(b, 44), s->angle = image_get<double>(b, 52);
  s->passes = b[60];
}
void put_butt(BlobWriter& w, const PanelButt& t) {
  w.put(t.body), w.put(t.element), w.put(t.part), w.put(t.type);
  for (double v : t.size) w.put(v);
  w.bytes(t.extra.data(), t.extra.size());
  w.put(t.option);
}
void get_butt(const std::uint8_t* b, PanelButt* t) {
  using sf::image_get;
  t->body = image_get<std::int32_t>(b, 0), t->element = image_get<std::int32_t>(b, 4);
  t->part = image_get<std::int32_t>(b, 8), t->type = image_get<std::int32_t>(b, 12);
  for (int i = 0; i < 3; ++i) t->size[i] = image_get<double>(b, 16 + 8 * i);
  // The 24 extra bytes are carried as they are, at 40..63, which puts the option byte at 64 and
  // makes the record 65 bytes long.
  std::memcpy(t->extra.data(), b + 40, t->extra.size());
  t->option = b[64];
}
void put_fixing(BlobWriter& w, const PanelFixing& f) {
  w.put(f.kind), w.put(f.contour), w.put(f.element), w.put(f.flags), w.put(f.first), w.put(f.second);
}
void get_fixing(const std::uint8_t* b, PanelFixing* f) {
  using sf::image_get;
  f->kind = image_get<std::int32_t>(b, 0), f->contour = image_get<std::int32_t>(b, 4);
  f->element = image_get<std::int32_t>(b, 8), f->flags = image_get<std::int32_t>(b, 12);
  f->first = image_get<double>(b, 16), f->second = image_get<double>(b, 24);
}
void put_mark(BlobWriter& w, const PanelMark& m) {
  w.put(m.first), w.put(m.reference), w.put(m.face), w.put(m.key);
  w.bytes(m.spare.data(), m.spare.size());
  w.put(m.enabled);
}
void get_mark(const std::uint8_t* b, PanelMark* m) {
  using sf::image_get;
  m->first = image_get<std::int32_t>(b, 0), m->reference = image_get<std::int32_t>(b, 4);
  m->face = image_get<std::int32_t>(b, 8), m->key = image_get<std::int16_t>(b, 12);
  // The two spare bytes at 14..15 are kept so that a panel read and stored again gives them back
  // unchanged; they also bring the last integer to offset 16.
  std::memcpy(m->spare.data(), b + 14, 2);
  m->enabled = image_get<std::int32_t>(b, 16);
}

// One array: its count, then its items (kept or stepped over). A count that
// the bytes left cannot hold is refused before anything is reserved.
template <typename T, int Size>
bool read_items(BlobReader& r, std::vector<T>* out, bool store, void (*get)(const std::uint8_t*, T*)) {
  std::int32_t count = 0;
  // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 200 bytes
  // left and 61-byte slots, 200 / 61 = 3, so a count of 3 passes and 4 is refused.
  if (!r.get(&count) || count < 0 || count > r.left() / Size) return false;
  if (store) out->reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t b[Size];
    // The bytes are consumed even when nothing is stored, because the next array starts right
    // after this one.
    if (!r.bytes(b, Size)) return false;
    if (!store) continue;
    T item;
    get(b, &item);
    // Items are appended to what the array already holds, so a caller that wants only the stored
    // ones starts with an empty array.
    out->push_back(item);
  }
  return true;
}

// Swapping with empty temporaries gives the memory back, which clear() need not do. Scalars,
// outline, placement and bend record keep their values; PanelDescInit is the call that resets
// those too.
void clear_owned(PanelDesc* d) {
  draft_release(&d->section);
  std::vector<PanelSlot>().swap(d->slots);
  std::vector<PanelButt>().swap(d->butts);
  std::vector<PanelFixing>().swap(d->fixings);
  std::vector<PanelMark>().swap(d->marks);
  d->has_note = false;
  std::string().swap(d->note);
}

// Sets the size to the bounding box of count points stored as x, y pairs; count must be at least
// 1, as the first point seeds both limits. Corners (0,0), (800,0), (800,400), (0,500) give 800 by
// 500.
void extent_of_points(PanelDesc* d, const double* xy, int count) {
  double lo[2] = {xy[0], xy[1]}, hi[2] = {xy[0], xy[1]};
  for (int i = 1; i < count; ++i)
    for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], xy[2 * i + k]), hi[k] = std::max(hi[k], xy[2 * i + k]);
  d->set_size(hi[0] - lo[0], hi[1] - lo[1]);
}

void read_outline(PanelDesc* d) {
  d->outline_item = d->section.base_item;
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  // Without outline parameters the size stays as it was, 600 by 600 after a reset, though
  // outline_item is already set.
  if (!draft_outline_params(&d->section, &kind, &length, &params)) return;
  d->outline_kind = kind;
  if (kind == PANEL_RECT || kind == PANEL_FOUR_POINTS) {
    // The stored length is clamped to the 288-byte array; a shorter record leaves the remaining
    // bytes as they were.
    const std::int32_t n = std::clamp<std::int32_t>(length, 0, PANEL_OUTLINE_PARAMS);
    std::memcpy(d->outline.data(), params, static_cast<std::size_t>(n));
    // Width and height fill bytes 0..15 and the four corners 16..79, so the corners are complete
    // only from 80 bytes on. The size is then recomputed from them, overwriting the first two
    // values.
    if (kind == PANEL_FOUR_POINTS && n >= 80) {
      double xy[8];
      for (int i = 0; i < 8; ++i) xy[i] = panel_outline_get(d, 16 + 8 * i);
      extent_of_points(d, xy, 4);
    }
    return;
  }
  // Other kinds have no width and height to copy from their parameters, so the outline contour is
  // fetched and measured, and its points are freed afterwards.
  CONTOUR outline{};
  double corners[8];
  if (!draft_outline(&d->section, &outline, corners)) return;
  if (outline.points && outline.point_count > 0) {
    D_POINT lo, hi;
    g2_bbox(outline.points, outline.point_count, &lo, &hi, 0);
    d->set_size(hi.x - lo.x, hi.y - lo.y);
  }
  cnt_free_points(&outline);
}

void read_bent(PanelDesc* d) {
  // The bend treatment of the section comes first; the parameters stored under 100 are used only
  // when it gives nothing. If both fail, the bend record is left unchanged.
  if (PanelBendRecord(&d->section, &d->bent)) return;
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* p = nullptr;
  if (!draft_item_params(&d->section, 100, &kind, &length, &p) || length < PANEL_BENT_BYTES) return;
  using sf::image_get;
  d->bent.shape = image_get<std::int32_t>(p, 0), d->bent.axis = image_get<std::int32_t>(p, 4);
  d->bent.chord = image_get<double>(p, 8), d->bent.rise = image_get<double>(p, 16);
  d->bent.run1 = image_get<double>(p, 24), d->bent.run2 = image_get<double>(p, 32);
  d->bent.spare = image_get<std::int32_t>(p, 40);
}

}  // namespace

PanelDesc::PanelDesc() {
  draft_init(&section);
  mat4_identity(&placement);
  set_size(600, 600);
}
PanelDesc::~PanelDesc() { draft_release(&section); }
// The member initialisers have run before the assignment, so its release of the old draft meets a
// zeroed one, not garbage.
PanelDesc::PanelDesc(PanelDesc&& o) noexcept { *this = std::move(o); }
PanelDesc& PanelDesc::operator=(PanelDesc&& o) noexcept {
  if (this == &o) return *this;
  draft_release(&section);
  material = o.material, material_source = o.material_source, colour_mode = o.colour_mode, shape = o.shape;
  thickness = o.thickness, direction = o.direction;
  slots = std::move(o.slots), butts = std::move(o.butts), fixings = std::move(o.fixings), marks = std::move(o.marks);
  has_note = o.has_note, note = std::move(o.note);
  outline_item = o.outline_item, outline_kind = o.outline_kind, outline = o.outline;
  band = o.band, placement = o.placement, bent = o.bent;
  section = o.section;
  // The draft was copied as a plain struct, so both sides now refer to the same uses. Emptying the
  // source's keeps its destructor from releasing them a second time.
  draft_init(&o.section);
  o.has_note = false;
  return *this;
}
double PanelDesc::width() const { return sf::image_get<double>(outline.data(), 0); }
double PanelDesc::height() const { return sf::image_get<double>(outline.data(), 8); }
void PanelDesc::set_size(double w, double h) {
  sf::image_put(outline.data(), 0, w);
  sf::image_put(outline.data(), 8, h);
}

double panel_outline_get(const PanelDesc* d, int offset) {
  // A double needs 8 bytes, so the last valid offset is 280. Outside the range reading gives 0 and
  // panel_outline_put does nothing.
  return offset >= 0 && offset + 8 <= PANEL_OUTLINE_PARAMS ? sf::image_get<double>(d->outline.data(), offset) : 0;
}
void panel_outline_put(PanelDesc* d, int offset, double value) {
  if (offset >= 0 && offset + 8 <= PANEL_OUTLINE_PARAMS) sf::image_put(d->outline.data(), offset, value);
}

// Assigning a fresh description releases the old draft and arrays through the move assignment and
// resets every field.
void PanelDescInit(PanelDesc* d) { *d = PanelDesc(); }

void PanelDescSetThickness(PanelDesc* d, double thickness) {
  d->thickness = thickness;
  draft_set_thickness(&d->section, thickness);
}

void PanelDescFree(PanelDesc* d) { clear_owned(d); }

void PanelDescAddFixing(PanelDesc* d, std::int32_t contour, std::int32_t element, std::int32_t kind,
                        std::int32_t flags, double first, double second) {
  d->fixings.push_back(PanelFixing{kind, contour, element, flags, first, second});
}

int IsObjBlob61(const ENT_HEADER* object) { return object && blob_tag(object->blob) == PANEL_BLOB_TAG; }

ENT_HEADER* FindObjWithBlob61(ENT_HEADER* first) {
  for (ENT_HEADER* e = first; e; e = e->links[0].next)
    if (IsObjBlob61(e)) return e;
  return nullptr;
}

int PanelDescToBlob(ENT_HEADER* object, PanelDesc* d) {
  if (!object) return 0;
  // This changes the caller's description too, and must come before the count is written, so that
  // count and records agree.
  std::erase_if(d->fixings, [](const PanelFixing& f) { return f.kind == 0; });
  BlobWriter w;
  w.put(PANEL_BLOB_TAG);
  w.put(d->material), w.put(d->material_source), w.put(d->colour_mode), w.put(d->shape);
  w.put(d->thickness), w.put(d->direction);
  w.put(static_cast<std::int32_t>(d->slots.size()));
  for (const PanelSlot& s : d->slots) put_slot(w, s);
  w.put(static_cast<std::int32_t>(d->butts.size()));
  for (const PanelButt& t : d->butts) put_butt(w, t);
  w.put(static_cast<std::int32_t>(d->fixings.size()));
  for (const PanelFixing& f : d->fixings) put_fixing(w, f);
  w.put(static_cast<std::int32_t>(d->marks.size()));
  for (const PanelMark& m : d->marks) put_mark(w, m);
  // A note that is switched off is stored as length 0, even if text is still held.
  const std::string& note = d->has_note ? d->note : std::string();
  w.put(static_cast<std::int32_t>(note.size()));
  w.bytes(note.data(), note.size());
  std::uint8_t* blob = w.finish();
  if (!blob) return 0;  // too large for the length field: the old blob stays
  blob_replace(object, blob);
  return 1;
}

// Reads in exactly the order PanelDescToBlob writes; the chain stops at the first field that
// fails. Scalars read up to then stay in the description, while PanelDescFree drops arrays, note
// and draft.
int PanelDescReadBlob61(const ENT_HEADER* object, PanelDesc* d, int store_items) {
  BlobReader r(object ? object->blob : nullptr);
  const bool store = store_items != 0;
  std::uint16_t tag = 0;
  bool ok = r.get(&tag) && tag == PANEL_BLOB_TAG && r.get(&d->material) && r.get(&d->material_source) &&
            r.get(&d->colour_mode) && r.get(&d->shape) && r.get(&d->thickness) && r.get(&d->direction) &&
            read_items<PanelSlot, PANEL_SLOT_BYTES>(r, &d->slots, store, get_slot) &&
            read_items<PanelButt, PANEL_BUTT_BYTES>(r, &d->butts, store, get_butt) &&
            read_items<PanelFixing, PANEL_FIXING_BYTES>(r, &d->fixings, store, get_fixing) &&
            read_items<PanelMark, PANEL_MARK_BYTES>(r, &d->marks, store, get_mark);
  if (ok) {
    // Older blobs end before the note; a part of its length is a cut blob.
    std::int32_t length = 0;
    // With no bytes left the length stays 0 and the blob counts as having no note. A length
    // greater than what remains fails the whole read.
    if (r.left() > 0 && (!r.get(&length) || length > r.left())) {
      ok = false;
    } else if (length <= 0) {
      d->has_note = false;
      d->note.clear();
    } else {
      std::string text(static_cast<std::size_t>(length), '\0');
      ok = r.bytes(text.data(), length);
      d->note = text.c_str();  // the stored text ends at its first zero
      d->has_note = ok;
    }
  }
  if (!ok) PanelDescFree(d);
  return ok ? 1 : 0;
}

int PanelDescFromObject(ENT_HEADER* object, PanelDesc* d, int shared) {
  if (!IsObjBlob61(object)) return 0;
  // From here on a failure leaves the caller's previous description gone; only an object without
  // the tag-61 blob leaves it untouched.
  PanelDescInit(d);
  if (object->type != OT_GROUP) return 0;
  ENT_HEADER* panel = ent_data_as<COMPOSITE_DATA>(object)->members.first;
  while (panel && panel->type != OT_PANEL) panel = panel->links[0].next;
  if (!panel) return 0;
  // A shared fill passes 0 and takes no uses of its own, so the panel must outlive the
  // description.
  if (!draft_from_panel(&d->section, panel, shared ? 0 : 1)) return 0;
  if (!PanelDescReadBlob61(object, d, 1)) return 0;
  // This must follow the blob read, since code 3 keeps the blob's direction, limited to 0..360:
  // 400 becomes 360 and -1 becomes 0. Code 0 means none (-1), 2 means 90, and other codes give 0.
  // The fraction is cut off first, so 2.7 counts as 2.
  if (furn_attrs[FA_PanDir]) {
    std::vector<char> value(ATTR_VALUE_MAX + 1);
    if (obj_get_attr(furn_attrs[FA_PanDir], object, value.data())) {
      double v = 0;
      std::memcpy(&v, value.data(), sizeof v);
      const int code = static_cast<int>(v);
      if (code == 0) d->direction = -1;
      else if (code == 2) d->direction = 90;
      else if (code == 3) d->direction = d->direction > 360 ? 360 : d->direction > 0 ? d->direction : 0;
      else d->direction = 0;
    }
  }
  read_outline(d);
  if (d->shape == PANEL_BENT_ARC || d->shape == PANEL_BENT_RUNS) read_bent(d);
  d->placement = ent_data_as<COMPOSITE_DATA>(object)->placement;
  return 1;
}

// Only the first assignment of kind 100 is considered: if its treatment cannot be read or is
// shorter than 44 bytes the answer is 0 without looking further, and out is not touched.
int PanelBendRecord(PNL_WORK* w, PanelBent* out) {
  for (std::int32_t i = 0; i < w->assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(w, i);
    if (a->kind != 100) continue;
    std::int32_t length = 0;
    const std::uint8_t* p = nullptr;
    if (!pnl_treatment_get(a->treatment, nullptr, &length, &p, nullptr, nullptr) || length < PANEL_BENT_BYTES)
      return 0;
    using sf::image_get;
    out->shape = image_get<std::int32_t>(p, 0), out->axis = image_get<std::int32_t>(p, 4);
    out->chord = image_get<double>(p, 8), out->rise = image_get<double>(p, 16);
    out->run1 = image_get<double>(p, 24), out->run2 = image_get<double>(p, 32);
    out->spare = image_get<std::int32_t>(p, 40);
    return 1;
  }
  return 0;
}

void PanelDescCopy(PanelDesc* to, const PanelDesc& q) {
  // Copying onto itself has to stop here, because the release below would empty the source as
  // well.
  if (to == &q) return;
  PanelDesc& p = *to;
  PanelDescFree(&p);
  p.material = q.material, p.material_source = q.material_source, p.colour_mode = q.colour_mode, p.shape = q.shape;
  p.thickness = q.thickness, p.direction = q.direction;
  p.slots = q.slots, p.butts = q.butts, p.fixings = q.fixings, p.marks = q.marks;
  p.has_note = q.has_note, p.note = q.note;
  p.outline_item = q.outline_item, p.outline_kind = q.outline_kind, p.outline = q.outline;
  p.band = q.band, p.placement = q.placement, p.bent = q.bent;
  // Unlike the move, which hands the draft over, this gives the target its own uses, so both
  // descriptions can be released independently.
  pnl_work_copy(&q.section, &p.section);
}

namespace {
// A full reset rather than PanelDescFree, so the current panel's shape, size and placement return
// to their defaults too.
void free_current_panel() { PanelDescInit(&CurPanelDesc); }
}  // namespace

void panel_desc_install() {
  furn_neighbours.is_blob61 = &IsObjBlob61;
  furn_neighbours.panel_desc_free = &free_current_panel;
}

void panel_desc_uninstall() {
  furn_neighbours.is_blob61 = nullptr;
  furn_neighbours.panel_desc_free = nullptr;
}
