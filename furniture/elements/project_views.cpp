/*
 * Draws the project's views one after another and writes each as a numbered metafile, with
 * position labels on long elements in plan views. BuildProjectViews drives the run: for each entry
 * it sets the frame, applies the view rules, places labels, shows the view, writes the picture and
 * removes the labels again. The entries and the current index live in project_views, where
 * WriteViewMetafile picks up the clip area. Labels carry the FA_Automatic attribute, by which
 * later runs find and delete them. ViewRunState keeps what the run changes in shared state.
 */
#include "furniture/elements/project_views.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/seams.h"
#include "furniture/room/placement/furn_getters.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"
#include "scene/objops/objops.h"
#include "ui/dialogs/fielddlg.h"

ProjectViewList project_views;

namespace {

constexpr int kProjectViewsTitle = 29175;
constexpr int kMsgMetafileWritten = 12560, kMsgNoMetafileExport = 5367;
constexpr double kViewAngleTol = 1e-6;
constexpr double kViewLengthTol = 1e-6;
constexpr double kLabelAngle = 3.141592653589793;

bool below_view_tol(double v) { return std::fabs(v) < kViewAngleTol; }

// True for a view along z from either side.
bool plan_direction(const D_POINT& d) { return below_view_tol(d.x) && below_view_tol(d.y) && !below_view_tol(d.z); }

ENT_HEADER* scene_last_object() {
  ENT_HEADER* last = nullptr;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) last = e;
  return last;
}

// Everything a run changes and puts back.
class ViewRunState {
 public:
  // Taken before the run changes anything. The destructor puts back the defaults, the scale and
  // the text style on each way out, whereas the frame and the view's projection return only
  // through their own calls.
  ViewRunState() : defaults_(scene_state.ent_defaults), scale_(project_views.scale) {
    if (drafting_state.draft_info) style_ = drafting_state.draft_info->text_style;
    if (views_state.view_current) proj_ = views_state.view_current->proj;
    std::memcpy(frame_, project_views.frame, sizeof frame_);
  }
  ~ViewRunState() { restore(); }
  void restore() {
    scene_state.ent_defaults = defaults_;
    project_views.scale = scale_;
    if (drafting_state.draft_info) drafting_state.draft_info->text_style = style_;
  }
  void restore_frame() { std::memcpy(project_views.frame, frame_, sizeof frame_); }
  void restore_view() {
    if (views_state.view_current) views_state.view_current->proj = proj_;
  }
  const std::uint8_t (*frame() const)[22] { return frame_; }

 private:
  ENT_DEFAULTS defaults_;
  double scale_;
  TEXT_STYLE style_{};
  VIEW_PROJ proj_{};
  std::uint8_t frame_[2][22] = {};
};

void apply_view_rules(int all_objects, int entry) {
  const FURN_ELEM_VIEW_SEAMS& v = furn_elem_seams.views;
  if (!v.rule_apply && !v.rule_finish) return;
  ENT_LIST* list = all_objects ? &scene_state.scene_objects : &scene_state.scene_selection;
  const int slot = all_objects ? 0 : 1;
  // The next link is read after the hooks have run, so a hook must not destroy the object it is
  // given.
  for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) {
    if (v.rule_apply) v.rule_apply(e, entry);
    if (v.rule_finish) v.rule_finish(e);
  }
}

// The entry's direction, the current view's when it has none.
D_POINT view_direction_of(const ProjectViewEntry& entry) {
  const D_POINT& d = entry.direction;
  // A direction of zero length means none was set; eye minus target then points from the target
  // towards the viewer.
  if (below_view_tol(d.x) && below_view_tol(d.y) && below_view_tol(d.z) && views_state.view_current) {
    const VIEW_PROJ& p = views_state.view_current->proj;
    return D_POINT{p.eye.x - p.target.x, p.eye.y - p.target.y, p.eye.z - p.target.z};
  }
  return d;
}

// The view set up from the entry; the rules run with the view's parameters
// and the current view takes back its own afterwards.
void set_up_entry_view(const ProjectViewEntry& entry, const D_POINT& direction, int all_objects, int index,
                 ViewRunState* state) {
  const FURN_ELEM_VIEW_SEAMS& v = furn_elem_seams.views;
  std::uint8_t description[81] = {};
  // The rules run even when no view could be set up, but the current view is restored only if it
  // may have been changed.
  const bool set = v.set_up && v.set_up(&direction, entry.projection, description);
  if (set && v.apply && views_state.view_current) v.apply(description, views_state.view_current);
  apply_view_rules(all_objects, index);
  if (set) state->restore_view();
}

void label_long_items(const PositionKeyList& items, int index, double h, double s) {
  // The view's rules have already run, so an object they hide gets no label.
  for (const PositionKeyItem& item : items)
    if (item.object && !(item.object->flags & ENT_HIDDEN)) PlaceViewLabel(item, index, h, s);
}

}  // namespace

int SelectProjectViews() {
  std::vector<ProjectViewEntry>& entries = project_views.entries;
  if (entries.empty()) return 0;
  std::vector<FIELDDLG_ITEM> items(entries.size());
  // Sized up front because the dialog items keep pointers into it. The ticks are edited in this
  // copy, so a cancelled dialog leaves the entries unchanged.
  std::vector<double> values(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    FIELDDLG_ITEM& f = items[i];
    std::snprintf(f.label, sizeof f.label, "%.255s", entries[i].name.c_str());
    f.kind = FIELDDLG_CHECK;
    values[i] = entries[i].selected;
    f.default_value = &values[i];
    f.result = &values[i];
  }
  const char* lines[] = {nullptr};
  const std::string title = txt_res_field(kProjectViewsTitle, 0);
  if (recdlg_run(nullptr, title.c_str(), "", 0, lines, items.data(), static_cast<int>(items.size()), nullptr,
                 nullptr) != 1)
    return 0;
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].selected = static_cast<std::uint8_t>(values[i]);
  return 3;
}

// Only a dot after the last separator starts an extension. With number 3, "C:\jobs.v2\kitchen.j7"
// and "C:\jobs.v2\kitchen" both give "C:\jobs.v2\kitchen.W3".
std::string ViewMetafilePath(const char* project_path, int number) {
  std::string path = project_path ? project_path : "";
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".W" + std::to_string(number);
}

int WriteViewMetafile(int window, const char* project_path, int number) {
  const VIEW_REC* view = views_state.view_current;
  double area[4] = {0, 0, 0, 0};
  if (view) {
    const VP2_MAP& w = view->proj.window;
    area[0] = w.wx0;
    area[1] = w.wy0;
    area[2] = w.wx1;
    area[3] = w.wy1;
  }
  // Without the window flag the current entry's clip replaces the view's window, if it has one. It
  // is copied whole, so both must hold x0, y0, x1, y1 in that order.
  if (!window) {
    const ProjectViewList& list = project_views;
    const int current = list.current;
    if (current >= 0 && current < static_cast<int>(list.entries.size()) &&
        list.entries[static_cast<std::size_t>(current)].clip[0] != VIEW_CLIP_NONE)
      std::memcpy(area, list.entries[static_cast<std::size_t>(current)].clip, sizeof area);
  }
  const std::string path = ViewMetafilePath(project_path, number);
  if (!furn_elem_seams.views.export_metafile) {
    msg_show(kMsgNoMetafileExport, nullptr, 0);
    return 0;
  }
  const int r = furn_elem_seams.views.export_metafile(path.c_str(), view, area, project_views.picture_size,
                                                      project_views.render_option);
  if (r != 0) msg_show(kMsgMetafileWritten, path.c_str(), 2);
  return r;
}

void DeleteAutomaticObjects() {
  ENT_HEADER* e = scene_state.scene_objects.first;
  while (e) {
    // Read before the object is destroyed, since its link goes with it.
    ENT_HEADER* next = e->links[0].next;
    double value = 0;
    // The presence of the attribute counts, not its value: labels of the first view carry 0. Only
    // the scene's own list is walked, not the members of groups.
    if (furn_attr_number(e, FA_Automatic, &value)) {
      obj_erase(e);
      obj_destroy(e, &scene_state.scene_objects);
    }
    e = next;
  }
}

ENT_HEADER* PlaceViewLabel(const PositionKeyItem& item, int entry, double text_height, double scale) {
  D_POINT m{}, big{};
  // A minimum at the VIEW_CLIP_NONE mark counts as no extents. The negated comparison also turns
  // away a NaN.
  if (!item.object || !obj_extents(item.object, &m, &big) || !(m.x < VIEW_CLIP_NONE - kViewLengthTol))
    return nullptr;
  // A group that kept an old label as its first member gets the new one in
  // its place; any other label goes into the scene.
  ENT_HEADER* group = nullptr;
  if (item.object->type == OT_GROUP) {
    ENT_HEADER* first = omod_member_list(item.object)->first;
    double old = 0;
    if (first && furn_attr_number(first, FA_Automatic, &old)) {
      group = item.object;
      obj_erase(first);
      obj_destroy(first, omod_member_list(group));
    }
  }
  const D_POINT at{m.x, m.y, big.z + 10};
  const std::string label = PositionLabel(item.kind, item.number);
  ENT_HEADER* text = obj_new_text(&at, kLabelAngle, scale, 0, label.c_str(), 1);
  if (!text) return nullptr;
  const TEXT_REC* t = ent_data_as<TEXT_REC>(text);
  const double tw = t->box[1].x - t->box[0].x, th = t->box[1].y - t->box[0].y;
  const double w = big.x - m.x, hh = big.y - m.y;
  const double d = 2.25 * text_height * scale;
  // Kinds 4 to 10 count as long elements, whose label goes beside them rather than on them.
  const int cls = item.kind - 2;
  const bool long_element = cls >= 2 && cls <= 8;
  const double room = 1.5 * scale * text_height;
  MAT4 move;
  mat4_identity(&move);
  D_POINT offset{};
  if (w >= hh) {
    offset.x = (w + tw) / 2;
    // A label sits in the middle of an object deeper than room, otherwise past its far edge. With
    // text height 2.5 and scale 10, room is 37.5 and d 56.25, so an object 20 deep gets the offset
    // 20 + 56.25 = 76.25.
    offset.y = !long_element && hh > room ? (hh + th) / 2 : hh + d;
  } else {
    // An object longer in y gets its label turned a quarter about the text's own insertion point,
    // so the text's length is then centred along y and its height along x.
    const D_POINT back{-at.x, -at.y, 0}, forth{at.x, at.y, 0};
    mat4_translate(&move, &back);
    mat4_rotate_axis(&move, -3, -kLabelAngle / 2);
    mat4_translate(&move, &forth);
    offset.y = (hh - tw) / 2;
    offset.x = !long_element && w > room ? (w + th) / 2 : w + d;
  }
  mat4_translate(&move, &offset);
  if (group) {
    // Made in the group's own coordinates, where it is kept.
    MAT4 inverse;
    if (mat4_invert(&ent_data_as<COMPOSITE_DATA>(group)->placement, &inverse)) mat4_premultiply(&move, &inverse);
  }
  obj_transform_tree(text, &move);
  furn_attr_set_number(text, FA_Automatic, entry);
  if (group) {
    // The label has to be the first member, because that is the only place where the next call
    // looks for an old one.
    lst_prepend_in_slot(0, omod_member_list(group), text);
    text->owner = group;
  } else {
    lst_append_in_slot(0, &scene_state.scene_objects, text);
  }
  return text;
}

int BuildProjectViews(int start, int all_objects, const PositionKeyList& items, const char* project_path,
                      int remove_labels) {
  ViewRunState state;
  const double h = draft_text_height();
  const double s = drafting_state.draft_info ? drafting_state.draft_info->text_style.height : 1;
  scene_state.ent_defaults.colour = 0;
  scene_state.ent_defaults.line_type = 0;
  scene_state.ent_defaults.line_width = 1;
  project_views.scale = s;
  DeleteAutomaticObjects();
  const int all = start == -1;
  std::vector<ProjectViewEntry>& entries = project_views.entries;
  const int count = static_cast<int>(entries.size());
  const int first = all ? 0 : start;
  const int last = all ? count - 1 : start;
  // An index out of range ends here with 0, after the old automatic objects have been deleted. An
  // empty list in a full run passes and returns 1.
  if (first < 0 || last >= count) return 0;
  // The current view's OpenGL drawing stays off while every view is written.
  const int gl_view = views_state.view_current_index;
  const int gl_mode = all ? view_gl_mode(gl_view) : 0;
  if (gl_mode) view_set_gl_mode(gl_view, 1);
  int ok = 1, written = 0, number = 0;
  for (int i = first; i <= last; ++i) {
    ProjectViewEntry& entry = entries[static_cast<std::size_t>(i)];
    if (all && !entry.selected) continue;
    // A ticked view with a macro uses up a number although it is not drawn here. If the second of
    // three ticked views has one, the files are .W1 and .W3, and 2 stays free for its picture.
    ++number;
    if (all && !entry.macro.empty()) continue;
    // WriteViewMetafile takes the clip area from the current entry, so this has to be set before
    // writing.
    project_views.current = i;
    // An entry that keeps the frame gets the one from before the run, not the one the previous
    // entry left.
    std::memcpy(project_views.frame, entry.keep_frame ? state.frame() : entry.frame, sizeof project_views.frame);
    const D_POINT direction = view_direction_of(entry);
    set_up_entry_view(entry, direction, all_objects, i, &state);
    // Labels are appended to the scene list, so whatever follows this object after labelling is a
    // label of this view.
    ENT_HEADER* before_labels = scene_last_object();
    const bool plan = entry.projection == 0 && plan_direction(direction);
    if (plan) label_long_items(items, i, h, s);
    if (entry.window) {
      view_redraw_all(nullptr);
    } else if (furn_elem_seams.views.show) {
      furn_elem_seams.views.show(0, &direction, entry.projection, all ? 0 : remove_labels,
                                 all ? nullptr : entry.name.c_str());
    }
    if (all) {
      // A failed picture makes the result 0, but the remaining views are still written.
      if (!WriteViewMetafile(entry.window, project_path, number)) ok = 0;
      ++written;
    }
    // Removed before the next entry is drawn, so one view's labels do not show up in another.
    if (plan && (all || remove_labels)) omod_destroy_after(&scene_state.scene_objects, before_labels);
  }
  // A single view shown without remove_labels keeps its labels in the scene until the next run
  // deletes them.
  if (all || remove_labels) {
    DeleteAutomaticObjects();
    if (gl_mode) view_set_gl_flag(gl_view, gl_mode);
    // Only a full run counts written views. It puts the frame back and applies the rules of entry
    // 0 in place of those of the last view, whereas a single view keeps its own frame and rules.
    if (written) {
      state.restore_frame();
      apply_view_rules(all_objects, 0);
      view_redraw_all(nullptr);
    }
  }
  return ok;
}
