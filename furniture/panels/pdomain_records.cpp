// The figure editor's records, its life and its undo history.
#include <algorithm>
#include <cstring>
#include <utility>

#include "furniture/panels/pdomain.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curve_eval.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "render/draw/draw.h"
#include "scene/drafting/drafting.h"
#include "scene/objops/objops.h"
#include "scene/params/colours.h"

namespace {

// Copies all the payload bytes, which is enough for a line or an arc. A spline's payload also
// refers to lists, so spline_data_copy gives the target its own; if that fails the payload is
// zeroed, because two records holding the same lists would both free them. The kind is read from
// the source, so the target's may still be unset.
void copy_geometry(const _PDOMAIN_ITEM& from, _PDOMAIN_ITEM& to) {
  std::memcpy(to.geometry.bytes, from.geometry.bytes, sizeof to.geometry.bytes);
  if (from.kind == GEO_KIND_SPLINE && !spline_data_copy(&from.geometry.spline, &to.geometry.spline))
    std::memset(&to.geometry.spline, 0, sizeof to.geometry.spline);
}

void copy_fields(const _PDOMAIN_ITEM& from, _PDOMAIN_ITEM& to) {
  to.start = from.start;
  to.middle = from.middle;
  to.end = from.end;
  to.tag = from.tag;
  to.code = from.code;
  to.kind = from.kind;
  to.position = from.position;
}

// Relies on kind to tell whether the bytes own spline lists, so it has to run before kind is
// overwritten. The zeroed payload leaves nothing to be freed a second time.
void free_geometry(_PDOMAIN_ITEM& item) {
  if (item.kind == GEO_KIND_SPLINE) spline_data_free(&item.geometry.spline);
  std::memset(item.geometry.bytes, 0, sizeof item.geometry.bytes);
}

}  // namespace

_PDOMAIN_ITEM::_PDOMAIN_ITEM(const _PDOMAIN_ITEM& other) {
  copy_fields(other, *this);
  copy_geometry(other, *this);
}

_PDOMAIN_ITEM::_PDOMAIN_ITEM(_PDOMAIN_ITEM&& other) noexcept {
  copy_fields(other, *this);
  std::memcpy(geometry.bytes, other.geometry.bytes, sizeof geometry.bytes);
  // The lists move with the record.
  std::memset(other.geometry.bytes, 0, sizeof other.geometry.bytes);
  // Without a spline kind, the destructor of the emptied record has no lists to free.
  other.kind = 0;
}

_PDOMAIN_ITEM& _PDOMAIN_ITEM::operator=(const _PDOMAIN_ITEM& other) {
  if (this == &other) return *this;
  // The old lists go first, while kind still describes them; copy_fields would replace it with the
  // other record's kind.
  free_geometry(*this);
  copy_fields(other, *this);
  copy_geometry(other, *this);
  return *this;
}

_PDOMAIN_ITEM& _PDOMAIN_ITEM::operator=(_PDOMAIN_ITEM&& other) noexcept {
  if (this == &other) return *this;
  free_geometry(*this);
  copy_fields(other, *this);
  std::memcpy(geometry.bytes, other.geometry.bytes, sizeof geometry.bytes);
  std::memset(other.geometry.bytes, 0, sizeof other.geometry.bytes);
  other.kind = 0;
  return *this;
}

_PDOMAIN_ITEM::~_PDOMAIN_ITEM() { free_geometry(*this); }

// The middle is the midpoint of the chord: (0,0,0) to (4,2,0) gives (2,1,0). Tag, code and
// position keep their defaults, so a caller replacing a segment has to carry them over.
_PDOMAIN_ITEM _PDOMAIN_ITEM::Line(const D_POINT& a, const D_POINT& b) {
  _PDOMAIN_ITEM item;
  item.kind = GEO_KIND_LINE;
  item.geometry.line = LINE_DATA{a, b};
  item.start = a;
  item.end = b;
  item.middle = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  return item;
}

_PDOMAIN_ITEM _PDOMAIN_ITEM::Arc(const ARC_DATA& arc) {
  _PDOMAIN_ITEM item;
  item.kind = GEO_KIND_ARC;
  item.geometry.arc = arc;
  item.start = arc.start;
  item.end = arc.end;
  // arc_eval_current takes no arc of its own and evaluates the one prepared here, so the two calls
  // must stay together and in this order.
  arc_prepare_eval(&arc, 1);
  arc_eval_current(0.5, &item.middle);
  return item;
}

PDomain::PDomain(ENT_HEADER* source) : source_object(source) {
  preview_group = group_new(nullptr, nullptr);
  if (preview_group) obj_add_to_scene(preview_group);
  mat4_identity(&local_to_world);
  mat4_identity(&world_to_local);
  contour_colour = core_colours.clr_edit_obj;
  cut_colour = core_colours.clr_edit_obj2;
  ResetStep();
}

// The contours go while the group still exists, so that DestroyPreview can take their previews out
// of its member list. The history and the open step come last: their previews were already
// unhooked and are destroyed without a group.
PDomain::~PDomain() {
  if (preview_group) obj_erase(preview_group);
  ClearContours();
  if (preview_group) obj_destroy(preview_group, &scene_state.scene_objects);
  preview_group = nullptr;
  FreeHistory();
  FreeStep(step);
}

// Takes the preview out of the group without destroying it. Afterwards nothing in the scene owns
// it, so the caller must keep the pointer and either hook it in again or pass it to
// DestroyPreview.
void PDomain::UnhookPreview(ENT_HEADER* preview) {
  if (!preview || !preview_group || preview->owner != preview_group) return;
  obj_erase(preview);
  lst_remove(&ent_data_as<COMPOSITE_DATA>(preview_group)->members, preview);
  preview->owner = nullptr;
  GroupChanged();
}

void PDomain::DestroyPreview(ENT_HEADER* preview) {
  if (!preview) return;
  // The second test matters once the group is gone: an unhooked preview has a null owner, which
  // would otherwise equal the null group and lead to a dereference.
  if (preview->owner == preview_group && preview_group) {
    obj_erase(preview);
    obj_destroy(preview, &ent_data_as<COMPOSITE_DATA>(preview_group)->members);
    GroupChanged();
  } else {
    obj_destroy(preview, nullptr);
  }
}

void PDomain::GroupChanged() {
  if (preview_group) group_update_extents(preview_group);
}

// Gives back what the contour holds outside itself, the preview and the taken mark on its source
// object, but leaves the emptied entry in the list for the caller to erase.
void PDomain::ReleaseContour(_PDOMAIN_CONTOUR& contour) {
  DestroyPreview(contour.preview);
  contour.preview = nullptr;
  if (contour.source) contour.source->flags &= ~PDOMAIN_TAKEN;
  contour.source = nullptr;
  contour.segments.clear();
}

void PDomain::ClearContours() {
  for (_PDOMAIN_CONTOUR& c : contours) ReleaseContour(c);
  contours.clear();
}

// Returns 0 and leaves contour.preview as it was when there is no group or no object could be
// made. An old preview has to be destroyed beforehand, since the pointer is simply overwritten.
int PDomain::AttachContourPreview(_PDOMAIN_CONTOUR& contour, const MAT4* frame) {
  if (!preview_group) return 0;
  ENT_HEADER* object = MakeContourObject(contour, frame);
  if (!object) return 0;
  contour.preview = object;
  object->owner = preview_group;
  lst_append(&ent_data_as<COMPOSITE_DATA>(preview_group)->members, object);
  GroupChanged();
  obj_redraw(preview_group, 0);
  return 1;
}

void PDomain::RebuildPreview(int index) {
  // Index 0 is refused along with indexes outside the list, so the first contour gets no preview
  // from here.
  if (index < 1 || index >= static_cast<int>(contours.size())) return;
  _PDOMAIN_CONTOUR& c = contours[static_cast<std::size_t>(index)];
  DestroyPreview(c.preview);
  // Cleared before the new attempt, so that a failed build leaves null and not a pointer to the
  // destroyed object.
  c.preview = nullptr;
  AttachContourPreview(c, &local_to_world);
}

// With how 0 the contour is released at once and cannot be undone. Otherwise it moves into an undo
// step: the open one, committed straight away when how is 1, or the newest one in the history when
// how is 2, which fails with 0 if the history is empty.
int PDomain::RemoveContour(int index, int how) {
  if (index < 0 || index >= static_cast<int>(contours.size())) return 0;
  auto at = contours.begin() + index;
  if (how == 0) {
    ReleaseContour(*at);
  } else {
    _PDOMAIN_UNDO* into = &step;
    if (how == 2) {
      if (history.empty()) return 0;
      into = &history.back();
    }
    // The preview leaves the group but lives on in the step.
    UnhookPreview(at->preview);
    if (into->removed_index > 0) {
      // A step keeps one removed contour; an earlier one is released.
      DestroyPreview(into->removed.preview);
      if (into->removed.source) into->removed.source->flags &= ~PDOMAIN_TAKEN;
    }
    into->removed_index = index;
    into->removed = std::move(*at);
  }
  contours.erase(at);
  modified = 1;
  if (how == 1) CommitStep(1);
  return 1;
}

// Describes one segment touched by an edit for the cursor drawing and, with save set, copies it
// for undo, so it must be called before the segment changes. The entry keeps a pointer to the live
// segment, which is valid until the segment list is altered. A spline can be saved but gets no
// entry and no point.
void PDomain::SaveSegment(std::vector<_PDOMAIN_ADJ>* list, _PDOMAIN_ITEM* segment, int which,
                          D_POINT* point_out, int save) {
  if (!segment) return;
  if (save) step.saved.push_back(*segment);
  _PDOMAIN_ADJ adj;
  adj.kind = segment->kind;
  adj.which = static_cast<std::int16_t>(which);
  adj.segment = segment;
  if (segment->kind == GEO_KIND_LINE) {
    adj.a = segment->geometry.line.start;
    adj.b = segment->geometry.line.end;
  } else if (segment->kind == GEO_KIND_ARC) {
    adj.a = segment->geometry.arc.start;
    adj.b = segment->geometry.arc.end;
    adj.mid = segment->middle;
  } else {
    return;
  }
  if (list) list->push_back(adj);
  if (point_out) *point_out = which == 0 ? adj.a : which == 1 ? adj.b : which == 2 ? adj.mid : segment->middle;
}

// Drops the removed contour without destroying its preview, so the step must have been freed or
// moved away before. Here -1 stands for no index, while removed_index uses 0 for no contour.
void PDomain::ResetStep() {
  step.contour_added = 0;
  step.removed_index = 0;
  step.removed = _PDOMAIN_CONTOUR{};
  step.item_contour = step.inserted_segment = step.reinsert_at = -1;
  step.reinsert_own = 0;
  step.saved.clear();
}

void PDomain::FreeStep(_PDOMAIN_UNDO& s) {
  DestroyPreview(s.removed.preview);
  s.removed.preview = nullptr;
  if (s.removed.source) s.removed.source->flags &= ~PDOMAIN_TAKEN;
  s.removed.source = nullptr;
  s.removed.segments.clear();
  s.removed_index = 0;
  s.saved.clear();
}

void PDomain::CommitStep(int keep) {
  // A commit lets go of the source object, so undoing the step later brings the contour back with
  // its segments and preview but without a source.
  if (step.removed.source) step.removed.source->flags &= ~PDOMAIN_TAKEN;
  step.removed.source = nullptr;
  if (keep) {
    // Makes room before adding: with undo_depth 3 and three steps stored, the oldest is freed and
    // the count returns to 3. The empty test protects front() when the depth is 0, in which case
    // one step is still kept.
    if (!history.empty() && static_cast<int>(history.size()) >= undo_depth) {
      FreeStep(history.front());
      history.erase(history.begin());
    }
    history.push_back(std::move(step));
  } else {
    FreeStep(step);
  }
  // Replaced by a fresh step, since a plain pointer can survive a move and the preview now belongs
  // to the history.
  step = _PDOMAIN_UNDO{};
  ResetStep();
}

// Reverts the newest step and returns 3 whether or not there was one. The added contour is taken
// off the end first, because a reinserted contour could land there and be mistaken for it.
int PDomain::Undo() {
  if (history.empty()) return 3;
  _PDOMAIN_UNDO& s = history.back();
  if (s.contour_added && contours.size() > 1) {
    ReleaseContour(contours.back());
    contours.pop_back();
  }
  if (s.removed_index > 0) {
    // Clamped to the present list: a contour removed at 5 goes to the end if just three remain.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(s.removed_index), contours.size());
    ENT_HEADER* preview = s.removed.preview;
    contours.insert(contours.begin() + static_cast<std::ptrdiff_t>(at), std::move(s.removed));
    // Emptied by hand because FreeStep below destroys the preview and unmarks the source it finds
    // here, and both now belong to the reinserted contour.
    s.removed = _PDOMAIN_CONTOUR{};
    if (preview && preview_group) {
      preview->owner = preview_group;
      lst_append(&ent_data_as<COMPOSITE_DATA>(preview_group)->members, preview);
      GroupChanged();
      obj_redraw(preview_group, 0);
    }
  }
  if (s.item_contour >= 0 && s.item_contour < static_cast<int>(contours.size())) {
    auto& segs = contours[static_cast<std::size_t>(s.item_contour)].segments;
    if (s.inserted_segment >= 0 && s.inserted_segment < static_cast<int>(segs.size()))
      segs.erase(segs.begin() + s.inserted_segment);
    // Saved segments return in one of three ways: inserted each at its own position, written over
    // the segments at those positions, or inserted as a run from reinsert_at. A run of two from 2
    // takes places 2 and 3. In the first way the order counts: A, C with B saved at 1 and then D
    // at 3 becomes A, B, C, D.
    if (s.reinsert_own) {
      for (_PDOMAIN_ITEM& saved : s.saved) {
        const auto at = std::min(static_cast<std::size_t>(std::max(saved.position, 0)), segs.size());
        segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(at), std::move(saved));
      }
    } else if (s.reinsert_at == -1) {
      for (_PDOMAIN_ITEM& saved : s.saved)
        if (saved.position >= 0 && saved.position < static_cast<int>(segs.size()))
          segs[static_cast<std::size_t>(saved.position)] = std::move(saved);
    } else {
      std::size_t at = static_cast<std::size_t>(s.reinsert_at);
      for (_PDOMAIN_ITEM& saved : s.saved) {
        at = std::min(at, segs.size());
        segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(at), std::move(saved));
        ++at;
      }
    }
    s.saved.clear();
    RebuildPreview(s.item_contour);
  }
  FreeStep(s);
  history.pop_back();
  modified = 1;
  return 3;
}

void PDomain::FreeHistory() {
  for (_PDOMAIN_UNDO& s : history) FreeStep(s);
  history.clear();
}
