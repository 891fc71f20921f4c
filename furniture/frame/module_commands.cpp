/*
 * Registers the furniture commands, button pictures, toolbars and menus, and answers the state
 * queries that decide whether a command is greyed or checked. The install functions put
 * AddModuleCommands and AddModulePanels into the later slots, and nothing is registered until
 * those are called. Command rows are bound to a state provider through provider_hook, while the
 * dialog commands carry dialog_command as their routine. The providers read the room, catalogue
 * and fixing state afresh on each query. The browser sub-panel id set by AddModulePanels is shared
 * with BrowserPanelState through browser_is_current.
 */
#include "furniture/frame/module_commands.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/bars/bars_state.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/reg_gate.h"
#include "frame/panels/resources.h"
#include "frame/registration/ui_register.h"
#include "furniture/catalogue/binding.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/neighbours.h"
#include "furniture/model/collection_entry.h"
#include "furniture/options/option_records.h"
#include "furniture/room/browser/furn_browser.h"
#include "furniture/room/room_edit.h"
#include "macro/macro_state.h"

namespace {

constexpr std::uint16_t kTextItem = MC_TEXT;
constexpr std::uint16_t kDialogItem = MC_REPEAT | MC_CANCEL_FIRST | MC_ROUTINE;  // 162
constexpr std::uint16_t kDialogKey = 376;  // Alt+F9
constexpr int kNotBuilt = 5367, kMessage = 13001, kRestartNotice = 13961;
// The captions of the module's menus (menus loaded as panels).
constexpr int kMenuCaptionFirst = 35200;

// Zero means not registered yet, so browser_is_current tests it before comparing; otherwise a
// current panel of 0 would count as the browser.
std::int32_t g_browser_subpanel = 0;

// Texts handed to the table are kept for the process: the table does not own them.
std::deque<std::string>& command_texts() {
  // A deque leaves its elements in place on push_back, so c_str() pointers given out earlier stay
  // valid. A vector could move its strings and leave those pointers dangling.
  static std::deque<std::string> texts;
  return texts;
}

// Returns 1 when the query was answered. For another query or a null state it returns 0 and writes
// nothing, so the providers can pass their query straight through.
int answer_state(int query, std::uint16_t* state, bool greyed) {
  if (query != MENU_QUERY_STATE || !state) return 0;
  *state = greyed ? FURN_STATE_GREYED : 0;
  return 1;
}

// The last two providers are looked up in the menu-id tables; the others are routines of this
// module, and FP_NONE gives a command without a provider.
MenuStateHook provider_hook(FurnProvider p) {
  switch (p) {
    case FP_NONE: return nullptr;
    case FP_ROOM: return &RoomCommandState;
    case FP_ORDER: return &OrderCommandState;
    case FP_FIXING: return &FixingCommandState;
    case FP_LONG: return &LongCommandState;
    case FP_BROWSER: return &BrowserPanelState;
    case FP_OBJECTS: return menuid_hook(H_NO_OBJECTS);
    case FP_TWO_OBJECTS: return menuid_hook(H_UNDER_TWO);
  }
  return nullptr;
}

// A row's text takes one of three forms: null registers the command without text and with flags 0,
// a leading ';' marks a finished command text that is passed as it stands, and anything else is a
// prototype file with arguments that must first be wrapped.
void add_rows(const FURN_COMMAND_ROW* rows, int count) {
  for (int i = 0; i < count; ++i) {
    const FURN_COMMAND_ROW& r = rows[i];
    const char* text = r.text;
    if (text && text[0] != ';') text = furn_proto_macro_text(text);
    menucmd_add_text_item(0, r.id, text ? kTextItem : 0, provider_hook(r.provider), text);
  }
}

void add_strips(const FURN_STRIP* strips, int count) {
  for (int s = 0; s < count; ++s) {
    const std::int32_t list = panel_add_image(res_language_module(), strips[s].name);
    // Each command takes two neighbouring pictures of the same strip, so the order of the commands
    // must match the picture order: the third command (n = 2) gets pictures 4 and 5.
    for (int n = 0; n < strips[s].count; ++n) menucmd_register_images(strips[s].commands[n], list, 2 * n, list, 2 * n + 1);
  }
}

// Reuses the provider that greys commands in an empty scene: objects exist if it answers the state
// query without the greyed bit. A missing hook or an unanswered query counts as no objects.
bool scene_has_objects() {
  const MenuStateHook empty = menuid_hook(H_NO_OBJECTS);
  std::uint16_t state = 0;
  return empty && empty(MENU_QUERY_STATE, 0, &state, 0, 0) && !(state & FURN_STATE_GREYED);
}

void run_module_dialog(std::int32_t command) {
  if (!furn_neighbours.module_dialog) {
    msg_show(kMessage, txt_load(kNotBuilt), 0);
    return;
  }
  const int result = furn_neighbours.module_dialog(command);
  // The restart notice follows 28489 alone, and only when its dialog returned nonzero.
  if (command == 28489 && result) msg_show(kMessage, txt_load(kRestartNotice), 0);
}

// The shared routine of the four dialog commands. 28485 and 28486 run their collections here;
// 28481 and 28489 fall to the default and go through the neighbour table.
void dialog_command(std::uint32_t id) {
  switch (id) {
    case 28485: RunIncutCollection(); break;
    case 28486: RunCuttingCollection(); break;
    default: run_module_dialog(static_cast<std::int32_t>(id)); break;
  }
}

// The meaning of a and b depends on the request: for creation a is the record to fill, for name
// and caption a is a text buffer and b its size.
std::intptr_t browser_subpanel_handler(std::int32_t, int request, std::intptr_t a, std::intptr_t b) {
  switch (request) {
    case PANEL_REQ_CREATE: {
      auto* rec = reinterpret_cast<PANEL_CREATE_REC*>(a);
      if (!rec) return 0;
      // The window is made under the record's parent and handed back in the record; a null window
      // reports failure with 0.
      rec->window = reinterpret_cast<plat::WindowHandle>(BrowserPanelCallback(0, rec->parent));
      return rec->window ? 1 : 0;
    }
    case PANEL_REQ_NAME:
    case PANEL_REQ_CAPTION: {
      const auto* text = reinterpret_cast<const char*>(BrowserPanelCallback(request, nullptr));
      // Text longer than b - 1 characters is cut, and a missing text gives an empty string.
      // Without a buffer nothing is written, yet the request still counts as answered.
      if (a && b > 0) std::snprintf(reinterpret_cast<char*>(a), static_cast<std::size_t>(b), "%s", text ? text : "");
      return 1;
    }
    default: return 1;
  }
}

int browser_is_current() { return g_browser_subpanel && bars_state.servpanel.current == g_browser_subpanel; }

}  // namespace

// Splits at the first blank so that just the file name is quoted: "a.ptl 1 2" becomes ;macro
// GetProtoMac("Vevor.ptl")+"a.ptl" 1 2; with the blank kept in front of the arguments. Without a
// blank the whole text is the file name. Each call stores a new string, even for a repeated text,
// and the returned pointer stays valid because stored texts are not removed.
const char* furn_proto_macro_text(const char* file_and_args) {
  // The file's name is quoted; its arguments follow it before the closing ';'.
  const std::string spec = file_and_args ? file_and_args : "";
  const std::size_t blank = spec.find(' ');
  const std::string file = spec.substr(0, blank);
  const std::string args = blank == std::string::npos ? std::string() : spec.substr(blank);
  command_texts().push_back(";macro GetProtoMac(\"Vevor.ptl\")+\"" + file + "\"" + args + ";");
  return command_texts().back().c_str();
}

void AddModuleCommands() {
  menucmd_register_default_key(28481, kDialogKey);
  int count = 0;
  // count is an out value reused for rows and strips, so each list must be consumed before the
  // next one is fetched.
  const FURN_COMMAND_ROW* rows = furn_module_command_rows(&count);
  add_rows(rows, count);
  for (std::int32_t id : {28481, 28485, 28486, 28489})
    menucmd_add_text_item(0, id, kDialogItem, nullptr, reinterpret_cast<const void*>(&dialog_command));
  // These six ids are registered with no flags, text or provider.
  for (std::int32_t id = 28097; id <= 28102; ++id) menucmd_add_text_item(0, id, 0, nullptr, nullptr);
  const FURN_STRIP* strips = furn_module_strips(&count);
  add_strips(strips, count);
  AddProjectCommands();
  macro_state.mac_builtin_findobjeq_enabled = 0;
}

void AddProjectCommands() {
  int count = 0;
  const FURN_COMMAND_ROW* rows = furn_project_command_rows(&count);
  add_rows(rows, count);
  const FURN_STRIP* strips = furn_project_strips(&count);
  add_strips(strips, count);
}

// Registers the toolbars and docks the first five in the scene window, then the menus, the browser
// sub-panel and the further toolbars. The sub-panel id must be stored before browser_is_current
// can report true.
void AddModulePanels() {
  const std::int32_t scene = ui_window_kind_by_class("Scene");
  int count = 0;
  const FURN_TOOLBAR* bars = furn_first_toolbars(&count);
  std::int32_t first[8] = {};
  // The bound of 8 is the size of first, which keeps the ids for docking; toolbars beyond it would
  // not be registered by this loop.
  for (int i = 0; i < count && i < 8; ++i)
    first[i] = ui_register_item_panel(bars[i].name, bars[i].name, bars[i].caption, 720, bars[i].flag);
  // Docking goes by position, so the order of furn_first_toolbars decides which toolbars are
  // docked.
  for (int i = 0; i < 5; ++i) ui_register_dock_entry(scene, first[i], 0);
  static constexpr const char* kMenus[] = {
      "OrdelMenu",      "OrdelRMenu", "OrdelAddMenu", "ExtOptionsMenu", "OrdelSceneMenu",
      "OrdelSceneFileMenu", "OrdelSceneOptionsMenu", "OrderMenu", "OrderRMenu", "ServiceMenu",
      "ServiceRMenu",   "CADMenu",    "CADRMenu",     "CalcMenu",       "CalcRMenu"};
  // A caption number is 35200 plus the name's place in kMenus, so OrderMenu at index 7 gets 35207.
  // Inserting or moving a name shifts the captions of those after it. An unknown name gives 0.
  auto caption_of = [&](const char* name) {
    for (int i = 0; i < static_cast<int>(std::size(kMenus)); ++i)
      if (std::strcmp(kMenus[i], name) == 0) return kMenuCaptionFirst + i;
    return 0;
  };
  for (const char* name : kMenus) ui_register_menu(name, caption_of(name));
  ui_set_kind_texts(scene, "OrdelSceneMenu", "OrdelAddMenu");
  g_browser_subpanel = ui_register_subpanel(0, &browser_subpanel_handler);
  browser_seams.panel_is_current = &browser_is_current;
  for (const char* name : {"OrderMenu", "OrderRMenu", "ServiceMenu", "ServiceRMenu"})
    ui_register_menu(name, caption_of(name));
  // Looking captions up by name keeps them right although this order differs from kMenus: CalcMenu
  // is second here and still gets 35213.
  for (const char* name : {"CADMenu", "CalcMenu", "CADRMenu", "CalcRMenu"}) ui_register_menu_optional(name, caption_of(name));
  bars_state.servpanel.width = 220;
  bars = furn_further_toolbars(&count);
  // The ids are not kept here, so this list needs no upper bound like that of the first toolbars.
  for (int i = 0; i < count; ++i) ui_register_item_panel(bars[i].name, bars[i].name, bars[i].caption, 720, bars[i].flag);
}

std::int32_t furn_browser_subpanel() { return g_browser_subpanel; }

int RoomCommandState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t, std::intptr_t) {
  if (query != MENU_QUERY_STATE) return 0;
  // The refresh runs before the room is asked for, so that the answer reflects the current
  // context; both entries may be empty.
  if (furn_neighbours.furniture_context_refresh) furn_neighbours.furniture_context_refresh();
  ENT_HEADER* room = furn_neighbours.current_room ? furn_neighbours.current_room() : nullptr;
  int walls = 0, doors = 0, windows = 0, bays = 0, lugs = 0;
  // Without a room the counts stay 0, which greys the wall, door, window, bay and lug commands
  // below without a separate test for the room.
  if (room) CountRoomElements(room, &walls, &doors, &windows, &bays, &lugs);
  switch (id) {
    case 28001: case 28002: case 28036:
      return answer_state(query, state, false);
    case 28003: case 28004: case 28005: case 28006: case 28008: case 28023: case 28038: case 28039:
      return answer_state(query, state, !room);
    case 28009: case 28015: case 28016: case 28017: case 28030: case 28037:
      return answer_state(query, state, walls == 0);
    case 28010: case 28018: case 28031:
      return answer_state(query, state, doors == 0);
    case 28011: case 28019: case 28032:
      return answer_state(query, state, windows == 0);
    case 28012: case 28020: case 28033:
      return answer_state(query, state, bays == 0);
    case 28013: case 28021: case 28034:
      return answer_state(query, state, lugs == 0);
    default:
      return 0;
  }
}

// The ids fall into three groups: 28065 follows smart adding, the two ranges follow the order
// catalogue, and 28106 and 28107 are never greyed. Other ids are left unanswered with 0.
int OrderCommandState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t, std::intptr_t) {
  if (id == 28065) return answer_state(query, state, !catalogue_smart_add_available());
  if ((id >= 28103 && id <= 28105) || (id >= 28112 && id <= 28117))
    return answer_state(query, state, !catalogue_order_available());
  if (id == 28106 || id == 28107) return answer_state(query, state, false);
  return 0;
}

int FixingCommandState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t, std::intptr_t) {
  if (id == 28134) {
    // An empty table entry counts as not loaded, and the scene is then not asked. The command
    // needs both the tables and at least one object.
    const bool loaded = furn_neighbours.fixing_tables_loaded && furn_neighbours.fixing_tables_loaded();
    return answer_state(query, state, !(loaded && scene_has_objects()));
  }
  if (id == 26287 || id == 26286) return answer_state(query, state, false);
  return 0;
}

// Passes queries on to the long kinds of the session options. CommandText writes through one
// pointer whose target depends on the query: an int of flags for query 0, a text for 2 and 4.
int LongCommandState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t) {
  const FURN_OPTIONS* options = furn_options_session();
  if (!options) return 0;
  if (query == MENU_QUERY_STATE) {
    int flags = 0;
    if (!options->long_kinds.CommandText(0, id, &flags) || !state) return 0;
    *state = static_cast<std::uint16_t>(flags);
    return 1;
  }
  if ((query == 2 || query == 4) && a) {
    // The kind's text goes into the caller's buffer (256 bytes).
    char text[256] = {};
    if (!options->long_kinds.CommandText(query, id, text)) return 0;
    // The size argument is ignored, so the caller's buffer must really hold 256 bytes.
    std::snprintf(reinterpret_cast<char*>(a), 256, "%s", text);
    return 1;
  }
  return 0;
}

int BrowserPanelState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t, std::intptr_t) {
  if ((id != 28071 && id != 28072) || !state) return 0;
  // This query is answered with the checked state whichever panel is showing; the state query
  // below tells which one is current.
  if (query == MENU_QUERY_CHECK_ITEM) {
    *state = FURN_STATE_CHECKED;
    return 1;
  }
  if (query != MENU_QUERY_STATE) return 0;
  const bool browser = browser_is_current();
  // 28072 is checked while the browser is the current service panel, 28071 while the menu
  // sub-panel is.
  const bool shown = id == 28072 ? browser : bars_state.servpanel.current == bars_state.named_resources.menu_subpanel;
  *state = shown ? FURN_STATE_CHECKED : 0;
  return 1;
}

void module_commands_install() { furn_later_slots.add_menu_commands = &AddModuleCommands; }

void module_panels_install() { furn_later_slots.add_panels = &AddModulePanels; }

// Empties the slots of both install functions; what has already been registered stays registered.
void module_commands_uninstall() {
  furn_later_slots.add_menu_commands = nullptr;
  furn_later_slots.add_panels = nullptr;
}
