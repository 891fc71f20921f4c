/*
 * Connects the project's view list, position numbers and note editor to the hooks through which
 * the export and annotation commands call them. The install functions fill those hooks, and the
 * adapters above them translate arguments and results. Views are held in project_views and handed
 * out as copies, so ticks have to be carried across in both directions by list index. The same
 * list is saved to and loaded from the program's settings, where both sides must use the same keys
 * and binary layouts.
 */
#include "furniture/elements/project_links.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/text/text_value.h"
#include "core/msg/lang_text.h"
#include "core/settings/opt.h"
#include "furniture/elements/project_views.h"
#include "furniture/elements/seams.h"
#include "furniture/model/seams.h"
#include "geom/model/o_slots.h"
#include "input/txtlist.h"
#include "platform/ui/ui.h"
#include "render/views/view_rec.h"
#include "scene/drafting/draft_types.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/objtree.h"
#include "ui/dialogs/teddlg.h"

// write_view_pictures takes its labels from longs, so it has to run between collect_keys and
// release_keys; outside them the list is empty and no long element is labelled.
ProjectKeyLists project_key_lists;

namespace {

constexpr int kNoteEditorTitle = 16180;

// Backs the pointer ProjectExportViews returns. Each call refills it, so references to entries
// from an earlier call must not be kept.
std::vector<MODEL_EXPORT_VIEW> g_export_views;

int collect_keys(int renumber) {
  ProjectKeyLists& k = project_key_lists;
  return CollectPositionNumberLists(&k.standing, &k.hanging, &k.longs, renumber);
}

void release_keys() { project_key_lists = ProjectKeyLists{}; }

int ask_views(std::vector<MODEL_EXPORT_VIEW>* views) {
  const int r = SelectProjectViews();
  if (r == 3) SaveProjectViewList();
  // 3 means the dialog was accepted. The new ticks are copied into the caller's views by position,
  // up to the shorter list, as those are separate copies of the entries.
  if (r == 3 && views) {
    const std::size_t n = std::min(views->size(), project_views.entries.size());
    for (std::size_t i = 0; i < n; ++i) (*views)[i].ticked = project_views.entries[i].selected;
  }
  return r;
}

int write_view_pictures(const std::vector<MODEL_EXPORT_VIEW>& views, const char* base) {
  // The export goes by the ticks it was given; the list keeps them as the saved set.
  const std::size_t n = std::min(views.size(), project_views.entries.size());
  // The ticks have to be in the list before the build, because BuildProjectViews skips entries
  // that are not selected.
  for (std::size_t i = 0; i < n; ++i) project_views.entries[i].selected = views[i].ticked ? 1 : 0;
  // -1 asks for the whole list; the ones ask for all objects and for the labels to be removed
  // afterwards.
  return BuildProjectViews(-1, 1, project_key_lists.longs, base, 1);
}

// A view drawn by its macro is taken as the current view shows it.
int write_view_picture(const char* base, int number) { return WriteViewMetafile(0, base, number); }

// The lines framed as a list of texts, whatever their count.
char* framed_note(const TXT_LIST* list, std::int32_t* length) {
  // The lines "AB" and "C" become mark, A, B, NUL, C, NUL, mark: length 7, plus a final NUL that
  // is not counted. The NULs inside make strlen stop after the first line, so the length has to
  // travel with the buffer. The buffer comes from malloc and passes to the caller.
  std::string value(1, DRAFT_TEXT_LIST_MARK);
  char line[TXTLIST_LINE_MAX + 1];
  for (std::int32_t n = 1; n <= txtlist_count(list); ++n) {
    txtlist_get(list, n, line);
    value += line;
    value.push_back('\0');
  }
  value.push_back(DRAFT_TEXT_LIST_MARK);
  auto* out = static_cast<char*>(std::malloc(value.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, value.data(), value.size());
  out[value.size()] = '\0';
  *length = static_cast<std::int32_t>(value.size());
  return out;
}

// Null and two marks in a row both mean an empty note. The second byte is read only after the
// first proved to be a mark.
bool has_lines(const char* given) {
  return given && (given[0] != DRAFT_TEXT_LIST_MARK || given[1] != DRAFT_TEXT_LIST_MARK);
}

// Carries the edit function to tree_pick, whose signature has no place for it. It is set only
// while objects_tree is running.
int (*g_tree_edit)(int* state, ENT_HEADER* object) = nullptr;

int tree_pick(ENT_HEADER* object, int, void*) {
  int state = 0;
  return g_tree_edit ? g_tree_edit(&state, object) : 0;
}

// The tree has no per-object marks of its own, so the marker is not shown;
// an object chosen in it gets the edit.
int objects_tree(ENT_HEADER* object, int (*)(ENT_HEADER*), int (*edit)(int* state, ENT_HEADER* object)) {
  // The previous function is put back afterwards, so a tree opened from within an edit does not
  // take away the outer tree's function.
  auto* const kept = g_tree_edit;
  g_tree_edit = edit;
  const int r = object ? ShowObjectsTreeForObject(object, OBJTREE_EDIT, nullptr, nullptr, 0, &tree_pick, nullptr)
                       : ShowObjectsTreeDlg(0, nullptr, OBJTREE_EDIT, nullptr, nullptr, 0, &tree_pick, nullptr);
  g_tree_edit = kept;
  return r;
}

int panel_info(ENT_LIST* selection) { return RunInfoShowDialog(nullptr, selection); }

}  // namespace

std::vector<MODEL_EXPORT_VIEW>* ProjectExportViews() {
  g_export_views.clear();
  for (const ProjectViewEntry& e : project_views.entries)
    g_export_views.push_back(MODEL_EXPORT_VIEW{e.name, e.macro, e.objects, e.selected, e.id});
  return &g_export_views;
}

namespace {

constexpr const char* kViewsKey = "ProjectViews.";

// Entry 2 and field "Clip" give "ProjectViews.V2.Clip"; entries count from 0.
std::string view_key(std::size_t n, const char* field) {
  return std::string(kViewsKey) + "V" + std::to_string(n) + "." + field;
}

}  // namespace

void SaveProjectViewList() {
  const ProjectViewList& l = project_views;
  // Loading goes by this count. Keys of entries beyond it, left from a longer list, are not
  // removed here but are not read either.
  opt_set_int((std::string(kViewsKey) + "Count").c_str(), static_cast<std::int32_t>(l.entries.size()));
  opt_set_int((std::string(kViewsKey) + "Current").c_str(), l.current);
  for (std::size_t n = 0; n < l.entries.size(); ++n) {
    const ProjectViewEntry& e = l.entries[n];
    auto key = [n](const char* field) { return view_key(n, field); };
    opt_set_text(key("Name").c_str(), e.name.c_str());
    opt_set_text(key("Macro").c_str(), e.macro.c_str());
    opt_set_raw(key("Frame").c_str(), e.frame, sizeof e.frame, OPT_ANY);
    opt_set_byte(key("KeepFrame").c_str(), e.keep_frame);
    opt_set_byte(key("Window").c_str(), e.window);
    // Stored as three plain doubles in x, y, z order; LoadProjectViewList reads the same layout.
    const double direction[3] = {e.direction.x, e.direction.y, e.direction.z};
    opt_set_raw(key("Direction").c_str(), direction, sizeof direction, OPT_ANY);
    opt_set_byte(key("Projection").c_str(), e.projection);
    opt_set_byte(key("Selected").c_str(), e.selected);
    opt_set_raw(key("Clip").c_str(), e.clip, sizeof e.clip, OPT_ANY);
    opt_set_int(key("Id").c_str(), e.id);
    opt_set_int(key("ObjectCount").c_str(), static_cast<std::int32_t>(e.objects.size()));
    // A raw value needs a size above 0.
    if (!e.objects.empty())
      opt_set_raw(key("Objects").c_str(), e.objects.data(),
                  static_cast<std::int32_t>(e.objects.size() * sizeof(std::int32_t)), OPT_ANY);
  }
}

void LoadProjectViewList() {
  ProjectViewList& l = project_views;
  l.entries.clear();
  const std::int32_t count = opt_get_int((std::string(kViewsKey) + "Count").c_str(), 0);
  for (std::int32_t n = 0; n < count; ++n) {
    auto key = [n](const char* field) { return view_key(static_cast<std::size_t>(n), field); };
    ProjectViewEntry e;
    opt_get_string(&e.name, key("Name").c_str(), "");
    opt_get_string(&e.macro, key("Macro").c_str(), "");
    opt_get_raw(key("Frame").c_str(), e.frame, sizeof e.frame, OPT_ANY);
    e.keep_frame = opt_get_byte(key("KeepFrame").c_str(), 0);
    e.window = opt_get_byte(key("Window").c_str(), 0);
    double direction[3] = {0, 0, 0};
    opt_get_raw(key("Direction").c_str(), direction, sizeof direction, OPT_ANY);
    e.direction = {direction[0], direction[1], direction[2]};
    e.projection = opt_get_byte(key("Projection").c_str(), 0);
    e.selected = opt_get_byte(key("Selected").c_str(), 0);
    opt_get_raw(key("Clip").c_str(), e.clip, sizeof e.clip, OPT_ANY);
    e.id = opt_get_int(key("Id").c_str(), 0);
    const std::int32_t objects = opt_get_int(key("ObjectCount").c_str(), 0);
    if (objects > 0) {
      e.objects.resize(static_cast<std::size_t>(objects));
      const std::int32_t bytes = static_cast<std::int32_t>(e.objects.size() * sizeof(std::int32_t));
      // Fewer bytes stored than counted: only the objects read are kept.
      const std::int32_t got = opt_get_raw(key("Objects").c_str(), e.objects.data(), bytes, OPT_ANY);
      // The result is in bytes and a negative one counts as none: with 3 objects counted and 8
      // bytes read, 2 objects remain.
      e.objects.resize(static_cast<std::size_t>(std::max(got, 0)) / sizeof(std::int32_t));
    }
    l.entries.push_back(std::move(e));
  }
  const std::int32_t current = opt_get_int((std::string(kViewsKey) + "Current").c_str(), 0);
  // An index outside the loaded list falls back to 0, which is also the value for an empty list.
  l.current = current >= 0 && current < count ? current : 0;
}

int EditNoteText(const char* given, char** value, std::int32_t* length) {
  *value = nullptr;
  *length = 0;
  TXT_LIST list{};
  if (!txtlist_init(&list, 0)) return 0;
  // A note that cannot be read whole is not offered for editing: saving would cut it.
  if (has_lines(given) && !text_value_to_list(given, text_value_length(given), &list)) {
    txtlist_free(&list);
    return 0;
  }
  const std::string title = txt_load(kNoteEditorTitle);
  // Leaving without saving keeps the note; only a note saved empty goes.
  int r = 0;
  // 1 means the text was saved. The framed copy then becomes the caller's to free, and a failed
  // allocation is reported as 0, like leaving without saving.
  if (teddlg_run(title.c_str(), TEDDLG_FILL, plat::ui().main_window(), &list) == 1) {
    if (txtlist_count(&list) <= 0) r = 2;
    else r = (*value = framed_note(&list, length)) ? 3 : 0;
  }
  txtlist_free(&list);
  return r;
}

void project_exports_install() {
  FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
  x.collect_keys = &collect_keys;
  x.release_keys = &release_keys;
  x.views = &ProjectExportViews;
  x.ask_views = &ask_views;
  x.write_view_pictures = &write_view_pictures;
  x.write_view_picture = &write_view_picture;
}

void annotation_dialogs_install() {
  FURN_ELEM_NOTE_SEAMS& n = furn_elem_seams.notes;
  n.edit_note = &EditNoteText;
  n.objects_tree = &objects_tree;
  n.panel_info = &panel_info;
}

namespace {

// A project view's metafile through the program's 2D export (kind 6): the
// view by its number, the window's corners, the picture from the origin at
// the module's size (the view's own size while the module has none),
// monochrome, nothing merged.
int view_metafile(const char* path, const VIEW_REC* view, const double window[4], const double size[2], int) {
  for (int v = 0; v < VIEW_COUNT; ++v) {
    // The export wants a view number, so the pointer is matched by address against the view array.
    // A view from elsewhere, or null, ends in 0 with nothing written.
    if (&views_state.view_array[v] != view) continue;
    const double lo[2] = {window[0], window[1]}, hi[2] = {window[2], window[3]}, origin[2] = {0, 0};
    // Origin and size are passed together or not at all, and a single side of 0 is enough to drop
    // both.
    const bool sized = size && size[0] > 0 && size[1] > 0;
    std::int32_t count = 0;
    return slot_export_metafile(6, path, v, lo, hi, sized ? origin : nullptr, sized ? size : nullptr, 1, 0, &count);
  }
  return 0;
}

}  // namespace

// WriteViewMetafile depends on the last hook set here and shows a message instead of writing while
// it is empty.
void project_links_install() {
  project_exports_install();
  annotation_dialogs_install();
  furn_elem_seams.views.export_metafile = &view_metafile;
}
