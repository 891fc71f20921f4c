/*
 * Turns registration calls into records on the panel store's lists, and keeps beside them the
 * registered classes, the document-type pointers, the current sub-panel and the largest undo size.
 * A call that appends a record checks the gate first, then its arguments, and appends through one
 * helper that ends the program rather than give back null. Indexes returned by one call feed later
 * ones: a window kind must exist before its texts, mode, status items and dock entries, and a
 * panel before its dock entries. The core tables, the window commands and the kind modes therefore
 * come after the classes.
 */
#include "frame/registration/ui_register.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/text/helpers.h"
#include "core/text/textutil.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/registration/menucmd_tables.h"
#include "frame/seams.h"
#include "frame/imgview/imgview.h"
#include "frame/window/film_window.h"
#include "frame/window/frame_commands.h"
#include "frame/window/vim_view.h"
#include "scene/select/select.h"
#include "scene/undo/undo.h"

namespace {

std::int32_t ui_current_subpanel = 0;
std::int32_t ui_undo_kind_max_size = 0;

constexpr int kStepDoneText = 4132;
constexpr int kStatusItemsMax = 20;
constexpr int kIconKind = 14;  // a named icon of a module
constexpr std::uint16_t kOptionalMenu = PI_PRESSED;

// A function-local static is built on first use, so the list is ready whatever the order in which
// other statics are set up.
std::vector<WINDOW_CLASS>& classes() {
  static std::vector<WINDOW_CLASS> registered;
  return registered;
}

// Holds pointers into the registrants' own tables, not copies, so those tables must stay alive as
// long as this list is used.
std::vector<const DOC_TYPE_ENTRY*> g_document_types;

// Being noreturn, it lets callers use a pointer right after testing it.
[[noreturn]] void fatal() { sys_fatal_error(FATAL_REGISTRATION, nullptr); }

// A record appended to a list, or the end of the program.
template <typename T>
T* add_record(BLIST_HEAD* list, std::int32_t* index) {
  // T must be the record type that belongs to the list, since the cast is unchecked.
  auto* record = static_cast<T*>(panel_item_add(list, 0, index));
  if (!record) fatal();
  return record;
}

// Returns only on success, which is why callers ignore the answer.
int set_text(std::int32_t* field, const char* text) {
  if (!panel_text_set(field, text)) fatal();
  return 1;
}


// An empty caption falls back to the class name, so menu texts built from this still name the
// kind.
std::string kind_caption(const WINDOW_KIND* kind) {
  char buf[PANEL_TEXT_BUFFER];
  panel_item_text(kind->caption, buf, sizeof buf);
  if (!buf[0]) panel_item_text(kind->class_name, buf, sizeof buf);
  return buf;
}

// Refuses a null, empty or already registered name. The list stores the name pointer itself, so
// the text must outlive the registration.
bool register_class(const WINDOW_CLASS& c) {
  if (!c.name || !*c.name || ui_class_registered(c.name)) return false;
  classes().push_back(c);
  return true;
}

// The frame's own classes; the frame class's name comes from the interface record.
bool register_frame_classes() {
  // Static because the class list keeps this pointer after the function has returned.
  static char frame_class[20];
  text_copy_term(frame_class, ui_record ? ui_record->frame_class : "J7W32", sizeof frame_class);
  const WINDOW_CLASS kClasses[] = {
      {frame_class, 0x000B, "ABC", 20, false, true, "Dummy"},
      {"TbPanel", 0x000B, nullptr, 20, true, false, nullptr},
      {"TBFloatWnd", 0x000B, nullptr, 0, true, true, nullptr},
      {"CmdPanel", 0x000B, nullptr, 20, true, true, nullptr},
      {"CmdWnd", 0x000B, nullptr, 20, false, true, nullptr},
      {"AddPanel", 0x000B, nullptr, 20, true, true, nullptr},
      {"StatusBar", 0x000B, nullptr, 20, true, true, nullptr},
      {"RendPanel", 0x002B, nullptr, 20, false, true, nullptr},
      {"OGLTest", 0x002B, nullptr, 20, false, true, nullptr},
      {"CxImgView", 0x000B, nullptr, 20, true, true, nullptr},
      {"J7TTWnd", 0x0800, nullptr, 0, false, false, nullptr},
      {"J7Film", 0x0020, nullptr, 0, false, false, nullptr},
      {"RGBPicMaker", 0x0020, nullptr, 0, false, false, nullptr},
      {"VimView", 0x000B, nullptr, 20, false, true, nullptr},
  };
  // Stops at the first refusal and leaves the earlier classes registered. A second run therefore
  // fails on its first name until ui_classes_free has emptied the list.
  for (const WINDOW_CLASS& c : kClasses)
    if (!register_class(c)) return false;
  return film_register_class() && imgview_register() && vimview_register();
}

// The core's menu state hooks: each disables its items while the scene lacks
// what their commands need.
std::int32_t count_of(std::int32_t (*query)()) { return query ? query() : 0; }

// Answers query 0 only; for other queries it returns 0 and leaves the state word untouched.
int answer(int query, std::uint16_t* state, bool disabled) {
  if (query != 0) return 0;
  *state = disabled ? MENU_STATE_DISABLED : 0;
  return 1;
}
// An unset object_count seam counts as 0, so the item is then disabled too.
int hook_no_objects(int q, std::int32_t, std::uint16_t* s, std::intptr_t, std::intptr_t) {
  return answer(q, s, count_of(frame_seams.scene.object_count) == 0);
}
int hook_under_two_objects(int q, std::int32_t, std::uint16_t* s, std::intptr_t, std::intptr_t) {
  return answer(q, s, count_of(frame_seams.scene.object_count) < 2);
}
int hook_unchanged(int q, std::int32_t, std::uint16_t* s, std::intptr_t, std::intptr_t) {
  return answer(q, s, !scene_is_changed());
}
// Both the seam being set and its answer being non-zero are needed to enable the item.
int hook_no_camera(int q, std::int32_t, std::uint16_t* s, std::intptr_t, std::intptr_t) {
  return answer(q, s, !(frame_seams.scene.camera_defined && frame_seams.scene.camera_defined()));
}
int hook_no_blocks(int q, std::int32_t, std::uint16_t* s, std::intptr_t, std::intptr_t) {
  return answer(q, s, count_of(frame_seams.scene.block_count) == 0);
}
int hook_not_untouched(int q, std::int32_t, std::uint16_t* s, std::intptr_t, std::intptr_t) {
  return answer(q, s, !scene_is_empty_after());
}

// One routine serves every generated window command: the menu id it receives is passed on as the
// command to run, so the id alone tells the action and the kind.
void window_kind_routine(std::uint32_t menu_id) { frame_window_command(static_cast<std::int32_t>(menu_id)); }

// Looks only directly under parent 0 and does nothing when the name is not there. Callers run it
// before making an item of the same name, so that repeated registration replaces the item instead
// of adding a second one.
void delete_top_item(const char* name) {
  if (const std::int32_t old = panel_find_child_by_text(name, 0)) panel_item_delete(old);
}

}  // namespace

// The comparison is case-sensitive, and a null name matches nothing.
int ui_class_registered(const char* name) {
  for (const WINDOW_CLASS& c : classes())
    if (name && std::strcmp(c.name, name) == 0) return 1;
  return 0;
}

void ui_classes_free() { classes().clear(); }

namespace {

// The system attributes go first, then the module's hook; either one may be unset and is then
// skipped.
void register_attributes() {
  if (frame_seams.attributes.system_register) frame_seams.attributes.system_register();
  if (auto hook = hook_get<HookVoidFn>(HOOK_ADD_ATTRIBUTES)) hook();
}

}  // namespace

int ui_registration_phase() {
  // The old value is kept so that a call made while registration is already open does not close it
  // on leaving.
  const std::int32_t previous = ui_registration_open;
  ui_registration_open = 1;
  register_attributes();
  // One of the callbacks closed the gate. The flag stays 0 instead of being put back, and the
  // caller learns of it from the 0.
  if (!ui_registration_open) return 0;
  ui_registration_open = previous;
  return 1;
}

void ui_register_attribute_keys() {
  const std::int32_t previous = ui_registration_open;
  ui_registration_open = 1;
  register_attributes();
  // Unlike the phase above, this puts the old flag back even if a callback closed registration.
  ui_registration_open = previous;
}

bool panel_placement_allowed(std::uint16_t style, int placement) {
  // Style bits 0x0010 to 0x0100 each forbid one placement: style 0x0040 forbids placement 2, as
  // 0x0010 << 2 is 0x0040. The range test comes first, so the shift never sees a negative count.
  return placement >= 0 && placement <= 4 && !(style & (0x0010 << placement));
}

int ui_register_classes() {
  if (!register_frame_classes()) return 0;
  // Each row pairs a class with the text id of its caption. ui_register_core_tables finds these
  // kinds again by class name, so the names there must match these.
  const struct {
    WINDOW_CLASS window_class;
    int caption;
  } kKinds[] = {
      {{"Scene", 0x022B, "SceneIcon", 20, false, true, nullptr}, 6002},
      {{"MenuEditorMDI", 0x0003, "MenuEditorIcon", 20, true, true, nullptr}, 6028},
      {{"TextEditorMDI", 0x000B, "TextEditorIcon", 20, true, true, nullptr}, 6120},
      {{"RepPreviewMDI", 0x000B, "PreViewerIcon", 20, true, true, nullptr}, 6110},
  };
  for (const auto& k : kKinds)
    if (!ui_register_window_kind(k.window_class, k.caption)) return 0;
  return 1;
}

std::int32_t ui_register_window_kind(const WINDOW_CLASS& window_class, int caption_id) {
  // The class is registered before the record is made, so a duplicate name adds no second kind.
  if (!ui_registration_open || !register_class(window_class)) return 0;
  std::int32_t index = 0;
  auto* kind = add_record<WINDOW_KIND>(panel_list(PANEL_LIST_WINDOW_KINDS), &index);
  set_text(&kind->class_name, window_class.name);
  set_text(&kind->caption, txt_load(caption_id));
  const void* icon = nullptr;
  int length = 0;
  // A missing icon is no failure; the kind is kept and its icon fields are simply not set here.
  if (window_class.icon && res_find(res_language_module(), window_class.icon, kIconKind, &icon, &length)) {
    // Points at the resource's own bytes, not a copy, so the language library must stay loaded
    // while the kind is in use.
    kind->icon = const_cast<void*>(icon);
    kind->icon_size = length;
  }
  return index;
}

void ui_set_kind_texts(std::int32_t kind, const char* menu_name, const char* subpanel_name) {
  WINDOW_KIND* k = panel_rec<WINDOW_KIND>(kind);
  // A closed gate or an unknown kind is ignored without a word, but a text that cannot be stored
  // still ends the program.
  if (!ui_registration_open || !k) return;
  set_text(&k->menu_name, menu_name);
  set_text(&k->subpanel_name, subpanel_name);
}

void ui_set_kind_mode(std::int32_t kind, std::uint32_t mode) {
  // Works whether or not registration is open, and ignores an unknown kind.
  if (WINDOW_KIND* k = panel_rec<WINDOW_KIND>(kind)) k->mode = mode;
}

std::int32_t ui_register_kind_extra(std::int32_t kind, int width, std::int32_t command_left,
                                    std::int32_t command_right, int tip_id, StatusDrawFn draw) {
  if (!ui_registration_open) return 0;
  WINDOW_KIND* k = panel_rec<WINDOW_KIND>(kind);
  // The count is tested before the append: with 19 items the 20th is still taken, with 20 the
  // program ends.
  if (!k || k->status_items.count >= kStatusItemsMax) fatal();
  std::int32_t index = 0;
  auto* item = add_record<STATUS_ITEM>(&k->status_items, &index);
  item->width = width;
  item->command_left = command_left;
  item->command_right = command_right;
  set_text(&item->tip, txt_load(tip_id));
  item->draw = draw;
  return index;
}

std::int32_t ui_register_dock_entry(std::int32_t kind, std::int32_t panel, int placement) {
  if (!ui_registration_open) return 0;
  WINDOW_KIND* k = panel_rec<WINDOW_KIND>(kind);
  const PANEL* p = panel_rec<PANEL>(panel);
  // The panel's own style decides which placements a dock entry may use, so the panel has to be
  // registered first.
  if (!k || !p || !panel_placement_allowed(p->style, placement)) fatal();
  std::int32_t index = 0;
  auto* dock = add_record<DOCK_ENTRY>(&k->docks, &index);
  dock->panel = panel;
  dock->placement = placement;
  dock->home = panel_home_band(panel, placement);
  return index;
}

std::int32_t panel_add_image(const RES_MODULE* module, const char* bitmap_name) {
  if (!ui_registration_open) return 0;
  const void* data = nullptr;
  int length = 0;
  PICTURE strip;
  // The resource is looked up as a bitmap but its bytes are decoded as PNG. A missing resource and
  // undecodable data end the same way.
  if (!res_find(module, bitmap_name, LANG_RES_BITMAP, &data, &length) ||
      !picture_from_png(data, static_cast<std::size_t>(length), &strip))
    fatal();
  std::int32_t count = 0;
  // The strip enters the shared image list before the record is made, because the record has to
  // hold where its images start and how many there are.
  const std::int32_t first = image_list_add_strip(strip, &count);
  if (first < 0) fatal();
  std::int32_t index = 0;
  auto* image = add_record<PANEL_IMAGE>(panel_list(PANEL_LIST_IMAGES), &index);
  image->module = module;
  image->name = bitmap_name;
  image->count = count;
  image->first = first;
  return index;
}

std::int32_t ui_register_hook_entry(std::int32_t hook_id, MenuStateHook hook) {
  if (!ui_registration_open) return 0;
  std::int32_t index = 0;
  auto* entry = add_record<HOOK_ENTRY>(panel_list(PANEL_LIST_HOOKS), &index);
  entry->hook_id = hook_id;
  entry->hook = hook;
  return index;
}

int ui_register_startup_step(std::int32_t text_id, StartupStepFn step) {
  if (!ui_registration_open) return 0;
  BLIST_HEAD* steps = panel_list(PANEL_LIST_STEPS);
  // The text given with a step goes to the step before it, and the newest one keeps the closing
  // text. Registering (10, A) and then (20, B) leaves A with text 20 and B with 4132; the 10 is
  // dropped, as nothing came before A.
  if (steps->last) {
    STARTUP_STEP* last = panel_rec<STARTUP_STEP>(steps->last);
    if (!last) fatal();
    last->text_id = text_id;
  }
  auto* added = add_record<STARTUP_STEP>(steps, nullptr);
  added->text_id = kStepDoneText;
  added->step = step;
  return 1;
}

std::int32_t ui_register_menu(const char* name, int label_id) {
  if (!ui_registration_open) return 0;
  // The old item goes before the new one is loaded, so at no time do two top items share the name.
  delete_top_item(name);
  const std::int32_t root = panel_items_load_menu(name, nullptr, txt_load(label_id), 0, res_language_module());
  if (!root) fatal();
  return root;
}

std::int32_t ui_register_menu_optional(const char* name, int label_id) {
  if (!ui_registration_open) return 0;
  delete_top_item(name);
  // Copied because txt_load answers through a buffer that a later load reuses, and the label may
  // be needed a second time below.
  const std::string label = txt_load(label_id);
  std::int32_t root = panel_items_load_menu(name, nullptr, label.c_str(), 0, res_language_module());
  if (!root) root = panel_item_add_root(name, label.c_str(), 0);
  if (!root) fatal();
  // OR-ed in, so the flags the root already has are kept.
  panel_item(root)->flags |= kOptionalMenu;
  return root;
}

std::int32_t ui_register_item_panel(const char* name, const char* resource, int label_id, int placement,
                                    std::uint16_t style) {
  if (!ui_registration_open || !resource || !*resource) return 0;
  // The low four bits of the placement are the number that is checked; the higher ones are stored
  // with it unchecked. A placement of 0x23 is tested as 3.
  if (!panel_placement_allowed(style, placement & 0x0F)) fatal();
  const std::int32_t root = panel_items_load_menu(name, resource, txt_load(label_id), 0, res_language_module());
  if (!root) fatal();
  std::int32_t index = 0;
  auto* panel = add_record<PANEL>(panel_list(PANEL_LIST_PANELS), &index);
  panel->root = root;
  panel->placement = static_cast<std::uint16_t>(placement);
  panel->style = style;
  // The link is made both ways: the panel knows its root item and the root knows its panel, so
  // both must be changed together.
  panel_item(root)->panel = index;
  return index;
}

std::int32_t ui_register_handler_panel(int placement, std::uint16_t style, PanelHandler handler) {
  if (!ui_registration_open) return 0;
  if (!panel_placement_allowed(style, placement & 0x0F)) fatal();
  std::int32_t index = 0;
  // Such a panel gets a handler in place of a root item; no menu is loaded for it.
  auto* panel = add_record<PANEL>(panel_list(PANEL_LIST_PANELS), &index);
  panel->placement = static_cast<std::uint16_t>(placement);
  panel->style = style;
  panel->handler = handler;
  return index;
}

std::int32_t ui_register_subpanel(std::uint16_t flags, PanelHandler handler) {
  if (!ui_registration_open) return 0;
  std::int32_t index = 0;
  auto* sub = add_record<SUBPANEL>(panel_list(PANEL_LIST_SUBPANELS), &index);
  sub->flags = flags;
  sub->handler = handler;
  // The latest sub-panel registered with this bit wins over earlier ones.
  if (flags & 4) ui_current_subpanel = index;
  return index;
}

int ui_register_window_commands() {
  if (!ui_registration_open) return 0;
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  if (kinds->count > FRAME_WINDOW_KINDS_MAX) fatal();
  // Kinds are numbered from 1 in list order, and that number is added to each base. The third kind
  // is closed by MENU_WINDOW_CLOSE_BY_KIND + 3, so changing the order of registration changes the
  // ids.
  int k = 1;
  for (std::int32_t i = kinds->first; i; ++k) {
    const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(i);
    if (!kind) fatal();
    const std::string caption = kind_caption(kind);
    const struct {
      int base, text;
    } kCommands[] = {{MENU_WINDOW_CLOSE_BY_KIND, 6089}, {MENU_WINDOW_MINIMIZE_BY_KIND, 6090},
                     {MENU_WINDOW_RESTORE_BY_KIND, 6091}};
    for (const auto& c : kCommands) {
      // Prefix and caption are joined first and then cut, so a long caption loses its end and
      // never its prefix.
      const std::string text = (txt_load(c.text) + caption).substr(0, PANEL_TEXT_BUFFER);
      // Without the seam the loop still checks each kind record, adds nothing, and the call
      // answers 1.
      if (frame_seams.menucmd.add_item)
        frame_seams.menucmd.add_item(0, c.base + k, 0, 2, 0, 0, frame_seams.menucmd.window_list_state,
                         reinterpret_cast<const void*>(&window_kind_routine), text.c_str());
    }
    i = kind->next;
  }
  return 1;
}

int ui_register_window_lists() {
  if (!ui_registration_open) return 0;
  // Each list starts at its base plus 1, the id ui_register_window_commands gives the first kind,
  // so both numberings must change together.
  const struct {
    const char* name;
    int label;
    std::int32_t first;
  } kLists[] = {{"StdCloseWindowByType", 6093, MENU_WINDOW_CLOSE_BY_KIND + 1},
                {"StdMinWindowByType", 6094, MENU_WINDOW_MINIMIZE_BY_KIND + 1},
                {"StdRestoreWindowByType", 6095, MENU_WINDOW_RESTORE_BY_KIND + 1}};
  for (const auto& l : kLists) {
    delete_top_item(l.name);
    if (!panel_items_window_list(l.name, txt_load(l.label), l.first, 0)) fatal();
  }
  return 1;
}

int panel_add_number_item(const char* name, int title_id, int type, double value_a, double value_b, int flags,
                          const void* default_value) {
  // Also answers 0 when no attribute table is connected, not only while registration is closed.
  if (!ui_registration_open || !frame_seams.attributes.define) return 0;
  // A null name becomes an empty one before the cut.
  const std::string n = std::string(name ? name : "").substr(0, 12);
  const std::string title = std::string(txt_load(title_id)).substr(0, 30);
  return frame_seams.attributes.define(n.c_str(), title.c_str(), type, value_a, value_b, flags, default_value) ? 1 : 0;
}

std::int32_t ui_register_undo_kind(std::int32_t key, std::int32_t max_size, std::intptr_t value,
                                   UndoKindHandler handler) {
  if (!ui_registration_open) return 0;
  std::int32_t index = 0;
  auto* kind = add_record<UNDO_KIND>(panel_list(PANEL_LIST_UNDO_KINDS), &index);
  kind->key = key;
  kind->max_size = max_size;
  kind->value = value;
  kind->handler = handler;
  // Only a larger size moves the maximum, so the order in which kinds are registered does not
  // matter.
  ui_undo_kind_max_size = std::max(ui_undo_kind_max_size, max_size);
  // The journal gets its own entry besides the store's record, with the value narrowed to 32 bits.
  undo_kind_add(key, max_size, static_cast<std::int32_t>(value), handler);
  return index;
}

int ui_register_core_tables() {
  if (!ui_registration_open) return 0;
  const struct {
    int text;
    const char* kind;
  } kTables[] = {{6002, "Scene"}, {6028, "MenuEditorMDI"}, {6120, "TextEditorMDI"}, {6110, "RepPreviewMDI"}};
  // Each kind gets its own table and carries that table's mask as its mode. When only slot 0
  // exists beforehand, the four masks are 1, 2, 4 and 8 in this order. A kind that is not
  // registered yet still uses up a table, but its mode is not set.
  for (const auto& t : kTables) {
    const std::uint32_t mask = menucmd_add_table(t.text);
    ui_set_kind_mode(ui_window_kind_by_class(t.kind), mask);
  }
  const struct {
    std::int32_t id;
    MenuStateHook hook;
  } kHooks[] = {{6017, &hook_no_objects}, {6018, &hook_under_two_objects}, {6019, &hook_unchanged},
                {6020, &hook_no_camera},  {6021, &hook_no_blocks},         {6215, &hook_not_untouched}};
  for (const auto& h : kHooks) ui_register_hook_entry(h.id, h.hook);
  return 1;
}

int ui_collect_document_types() {
  // The old list is dropped first, and the registrations read below are removed from the store. A
  // second call with nothing newly registered therefore leaves the list empty.
  ui_free_document_types();
  BLIST_HEAD* registrations = panel_list(PANEL_LIST_REGISTRATIONS);
  if (!registrations) return 0;
  for (std::int32_t i = registrations->first; i;) {
    REG_ENTRY* e = panel_rec<REG_ENTRY>(i);
    if (!e) {
      ui_free_document_types();
      return 0;
    }
    // Read before the entry is freed below, since the entry cannot be used to step on afterwards.
    const std::int32_t next = e->next;
    if (e->kind == REG_PANEL_ACTIONS) {
      const auto* table = static_cast<const DOC_TYPE_ENTRY*>(e->table);
      for (std::int32_t n = 0; n < e->count; ++n) g_document_types.push_back(&table[n]);
      // A failure here drops the whole list, so callers see either all the types or none.
      if (!panel_item_free(registrations, i)) {
        ui_free_document_types();
        return 0;
      }
    }
    i = next;
  }
  return 1;
}

// Swapping with an empty vector releases the memory as well, which clear() need not do.
void ui_free_document_types() { std::vector<const DOC_TYPE_ENTRY*>().swap(g_document_types); }

// The array belongs to this list and is good only until the next collect or free; count must not
// be null.
const DOC_TYPE_ENTRY* const* ui_document_types(std::int32_t* count) {
  *count = static_cast<std::int32_t>(g_document_types.size());
  return g_document_types.data();
}

std::int32_t ui_current_subpanel_value() { return ui_current_subpanel; }

std::int32_t ui_undo_kind_max_size_value() { return ui_undo_kind_max_size; }

void ui_undo_kind_max_size_reset() { ui_undo_kind_max_size = 0; }
