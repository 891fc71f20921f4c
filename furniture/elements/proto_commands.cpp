/*
 * Inserts and edits objects built from a library of prototypes, and runs the dialog that picks one
 * prototype from it. An insert makes a library current, gets a prototype id, has the preview
 * object built and moves it into the scene inside one undo step; an edit rebuilds a picked object
 * from its stored parameter text and swaps the new one in at the old place. The current library
 * path is shared state that the table lookups read, so it has to be set before the chooser or a
 * build runs. Two file-level flags and proto_command_line_id steer the chooser from outside its
 * arguments and are cleared when the command ends.
 */
#include "furniture/elements/proto_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/records/rcd.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"
#include "furniture/elements/proto_build.h"
#include "furniture/elements/proto_library.h"
#include "furniture/elements/proto_options.h"
#include "furniture/elements/seams.h"
#include "furniture/room/smart/smart_seams.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/select/select.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/fileprompt.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr int kMsgPlain = 13001, kTextBusy = 13759, kMsgInMacro = 13145, kMsgNotLibrary = 13382,
              kMsgNoPrototype = 13384, kMsgBad = 13355, kTextPreview = 13983, kTextTitle = 13380, kTextNone = 13950,
              kMsgNotAvailable = 5367, kTitleFileDialog = 13381;
constexpr int kPromptCommand = 16296, kPromptLibrary = 16297, kPromptNamed = 16298, kPromptObject = 16299;
constexpr std::int32_t kInsert = 17534, kSingle = 17117, kEdit = 17200, kById = 17217, kTyped = 17603;
// Closes the option arrays given to req_ask and inp_pick_object, which are passed without a
// length.
constexpr std::int32_t kListEnd = 32767;
constexpr std::uint32_t kCommandFlags = 1024, kIdTextFlags = 8198, kIdFlags = 6;
constexpr int kHelpTopic = 12425;
// Control ids of the PROTO_LIST dialog; its accept and cancel buttons appear in chooser_proc as
// the plain ids 1 and 2.
constexpr int kList = 1300, kPicture = 1400, kOtherLibrary = 1201, kChoose = 1202, kHelp = 80;
constexpr std::uint32_t kPictureBack = 0xFFFFFF;

// Set for the whole run of CmdProtoObj, so that starting it again while one of its prompts or
// dialogs is open is refused.
bool g_busy = false;
// Makes LoadProtoList return the id of a one-row table without showing the dialog; tables with
// more rows still show it.
bool g_single = false;

// Keeps the closing separator, so a file name can follow directly: "C:\lib\a.ptl" gives "C:\lib\",
// and a bare "a.ptl" gives "".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The callers do this before they check the library, so a rejected file still moves the next
// prompt to its folder.
void remember_folder(const char* path) {
  if (app_record)
    std::snprintf(app_record->proto_folder, sizeof app_record->proto_folder, "%s", folder_of(path).c_str());
}

std::string start_folder() { return app_record ? app_record->proto_folder : ""; }

// The chooser's record, shared with its dialog procedure.
struct Chooser {
  // Closed by the destructor, and only if open is set. A copy would close the same table twice, so
  // the chooser is handed on by reference.
  RCD table{};
  bool open = false;
  std::int16_t name_field = 0, id_field = 0, picture_field = 0;
  std::string folder;
  std::string title;
  // On entry the prototype to preselect (used with with_none), afterwards the accepted one.
  // Cancelling leaves it unchanged, so callers must look at the dialog's result first.
  std::int32_t id = 0;
  int index = -1;
  // Set when another library was asked for. The dialog then ends with 1 just as for an accepted
  // row, so this has to be tested before the result.
  bool other = false;
  // Adds a first row with id 0, meaning no prototype, and turns on the preselection by id.
  bool with_none = false;
  ~Chooser() {
    if (open) rcd_close(&table);
  }
};

// The current library's prototypes table opened with its fields and folder:
// 1, 0 when the table does not open, -1 when a field or the folder is missing.
int open_chooser(Chooser& c) {
  char ptt[PROTO_PATH_SIZE], folder[PROTO_PATH_SIZE];
  CurProtoLibPartPath(PROTO_PART_PTT, ptt);
  // Recorded before the field checks, so that the -1 way out still has the table closed by the
  // destructor.
  c.open = rcd_open(&c.table, nullptr, ptt, nullptr, 1) != 0;
  if (!c.open) return 0;
  if (!rcd_field_index(&c.table, "ProtoName", &c.name_field) || !rcd_field_index(&c.table, "ProtoID", &c.id_field) ||
      !rcd_field_index(&c.table, "ProtoPic", &c.picture_field) || !CurProtoLibPartPath(PROTO_PART_FOLDER, folder))
    return -1;
  c.folder = folder;
  c.title = std::string(txt_load(kTextTitle)) + CurProtoLibPath();
  return 1;
}

// Cuts trailing blanks, so a field holding only blanks counts as empty.
std::string trimmed(const char* text) {
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Clears the picture frame, then draws the selected prototype's picture. With no selection, the id
// 0 row, or a prototype without a picture file, the cleared frame is what stays.
void draw_picture(plat::TmplDialog& d, Chooser& c) {
  plat::WindowHandle frame = plat::ui().dialog_item(d.handle(), kPicture);
  plat::Surface2D* surface = frame ? plat::ui().window_surface(frame) : nullptr;
  if (!surface) return;
  // One pixel is left free on each side: a surface 100 wide is filled from 1 to 99. At a width of
  // 2 both edges are 1, and the test below ends the drawing.
  const plat::UiRect area{1, 1, surface->width() - 1, surface->height() - 1};
  if (area.right <= area.left || area.bottom <= area.top) return;
  surface->fill_rect(area, kPictureBack);
  const int selected = d.list_selection(kList);
  if (selected < 0) return;
  const auto id = static_cast<std::int32_t>(d.list_data(kList, selected));
  if (c.with_none && id == 0) return;
  // The list rows hold only ids, so the table row is searched again: id 12 gives the filter
  // "ProtoID==12".
  const std::string filter = "ProtoID==" + std::to_string(id);
  char stored[256] = "";
  if (!rcd_find(&c.table, filter.c_str()) || !rcd_get(&c.table, c.picture_field, stored, sizeof stored)) return;
  const std::string name = trimmed(stored);
  if (name.empty()) return;
  // Folder and name are in code page 1251 while the file search takes UTF-8; the path found is
  // converted back for the drawing function.
  const auto found = plat::find_data_file(plat::cp1251_to_utf8(c.folder), plat::cp1251_to_utf8(name));
  if (found && furn_elem_seams.pictures.draw_file)
    furn_elem_seams.pictures.draw_file(plat::utf8_to_cp1251(*found).c_str(), surface, &area);
}

void fill_list(plat::TmplDialog& d, Chooser& c) {
  d.set_caption(c.title.c_str());
  d.list_reset(kList);
  int select = 0;
  if (c.with_none) {
    const char* none = txt_res_field(kTextNone, 0);
    d.list_set_data(kList, d.list_add(kList, none ? none : ""), 0);
  }
  // An empty table skips the loop, and a row whose name or id cannot be read is left out without
  // ending the filling.
  for (int more = rcd_count(&c.table) > 0 ? rcd_first(&c.table) : 0; more && !rcd_eof(&c.table);
       more = rcd_skip_fwd(&c.table)) {
    char name[256] = "";
    double id = 0;
    if (!rcd_get(&c.table, c.name_field, name, sizeof name) || !rcd_get(&c.table, c.id_field, &id, 0)) continue;
    const int index = d.list_add(kList, trimmed(name).c_str());
    if (index < 0) continue;
    // The id travels with the row as its data, so later steps never have to derive it from the
    // row's position.
    d.list_set_data(kList, index, static_cast<std::intptr_t>(id));
    // If the wanted id is not in the table, select stays 0 and the first row is chosen.
    if (c.with_none && c.id != 0 && static_cast<std::int32_t>(id) == c.id) select = index;
  }
  d.list_select(kList, d.list_count(kList) > 0 ? select : -1);
  if (c.with_none)
    for (int id : {kOtherLibrary, kChoose, kList, 1, 2, kHelp}) d.set_font(id, plat::ui().dialog_font());
  wnd_center_on_desktop(d.handle());
}

// Ends the dialog with 1 for an accepted row or a request for another library, and with 0 for
// cancel, close or accepting without a selection. The outcome is left in the Chooser passed as
// context.
std::intptr_t chooser_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                           void* context) {
  auto& c = *static_cast<Chooser*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: fill_list(d, c); return 1;
    case plat::WM_PAINT: draw_picture(d, c); return 0;
    case plat::WM_CLOSE: d.end(0); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == kList && code == plat::LBN_SELCHANGE) {
        // The repaint is what shows the new picture: draw_picture runs from WM_PAINT and reads the
        // selection itself.
        d.invalidate();
        return 1;
      }
      // A double click on a row, button 1 and kChoose all accept the selected row.
      if ((id == kList && code == plat::LBN_DBLCLK) || (id != kList && (id == 1 || id == kChoose))) {
        const int selected = d.list_selection(kList);
        if (selected >= 0) {
          c.id = static_cast<std::int32_t>(d.list_data(kList, selected));
          c.index = selected;
        }
        d.end(selected >= 0 ? 1 : 0);
        return 1;
      }
      if (id == 2) {
        d.end(0);
        return 1;
      }
      if (id == kHelp) {
        help_show_topic(kHelpTopic);
        return 1;
      }
      if (id == kOtherLibrary) {
        c.other = true;
        d.end(1);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

// A library file from the file dialog (title 13381) until one passes the
// reported check; it becomes current. 0 when the dialog was cancelled.
int library_from_dialog() {
  for (;;) {
    char path[PATH_BUFFER_SIZE] = "";
    // Refilled on each round, so after a rejected file the dialog opens in that file's folder.
    std::snprintf(path, sizeof path, "%s", start_folder().c_str());
    const std::string kind = std::string("*") + ".ptl";
    if (!file_dialog_filtered_ex(kind.c_str(), path, txt_load(kTitleFileDialog), 0, nullptr)) return 0;
    remember_folder(path);
    if (CheckProtoLibraryFiles(path, 1)) {
      SetProtoLibPath(path);
      return 1;
    }
  }
}

// The library a parameter text or a placed object names becomes current: the
// current one, the history's, else the prompt 16298 with the name until a
// library passes. 3, or the prompt's answer.
int resolve_library(const std::string& file) {
  // A parameter text stores only a file name, so the folder is left out of the comparison and case
  // is ignored: a current "D:\libs\Doors.ptl" answers to "doors.ptl".
  const char* current = CurProtoLibPath();
  if (*current && text_cmp_nocase(file_of(current).c_str(), file.c_str()) == 0) return 3;
  char path[PROTO_PATH_SIZE] = "";
  if (FindProtoLibraryInHistory(file.c_str(), path, 1)) {
    SetProtoLibPath(path);
    return 3;
  }
  const std::string prompt = std::string(txt_load(kPromptNamed)) + file;
  for (;;) {
    std::snprintf(path, sizeof path, "%s", start_folder().c_str());
    const int answer = inp_file_name_prompt_va(path, prompt.c_str(), 0, 0, nullptr, ".ptl", nullptr);
    if (answer != 3) return answer;
    remember_folder(path);
    if (CheckProtoLibraryFiles(path, 1)) {
      SetProtoLibPath(path);
      return 3;
    }
  }
}

// The library of that file name made current when it is the current one or
// a history entry passes the reported check; false otherwise.
bool resolve_library_quietly(const std::string& file) {
  const char* current = CurProtoLibPath();
  if (*current && text_cmp_nocase(file_of(current).c_str(), file.c_str()) == 0) return true;
  char path[PROTO_PATH_SIZE] = "";
  if (!FindProtoLibraryInHistory(file.c_str(), path, 1)) return false;
  SetProtoLibPath(path);
  return true;
}

// The busy flag and the single-prototype flag, cleared on every way out.
struct BusyGuard {
  BusyGuard() { g_busy = true; }
  ~BusyGuard() {
    g_busy = false;
    g_single = false;
    // Left set, the id would make the next LoadProtoList skip its dialog.
    proto_command_line_id = 0;
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
};

// The first prompt takes either an id or a library name. A name makes that library current and the
// id is asked for again; a number goes straight on with the library already current.
int insert_by_id() {
  int answer = req_ask(nullptr, nullptr, "ProtoID:", kIdTextFlags);
  if (answer == REQ_STRING) {
    char path[PROTO_PATH_SIZE] = "";
    if (!LocateProtoLibrary(req_answer_text(), path, 1)) return 0;
    SetProtoLibPath(path);
    answer = req_ask(nullptr, nullptr, "ProtoID:", kIdFlags);
    if (answer == REQ_DONE) return 3;
  }
  if (answer != REQ_REAL && answer != REQ_INTEGER) return answer;
  // Fractions are cut, so 12.7 becomes 12. The id must be set before CmdInsertProto, where
  // LoadProtoList takes it instead of the dialog and the parameters are typed. An id of 0 counts
  // as not set and brings up the dialog.
  proto_command_line_id = static_cast<std::int32_t>(std::trunc(req_answer_number()));
  const int r = CmdInsertProto();
  proto_command_line_id = 0;
  return r;
}

}  // namespace

int CmdProtoObj() {
  // Tested before the guard exists: a guard made on this path would clear the flags of the command
  // still running when it returned.
  if (g_busy) {
    msg_show(kMsgPlain, txt_res_field(kTextBusy, 0), 0);
    msg_show(kMsgPlain, cmd_line.line, 0);
    return 0;
  }
  if (cmd_macro_feeds()) {
    msg_show(kMsgInMacro, nullptr, 0);
    return 0;
  }
  const BusyGuard busy;
  static const std::int32_t kOptions[] = {kInsert, kEdit, kSingle, kById, kListEnd};
  const int answer = req_ask(kOptions, kOptions, txt_load(kPromptCommand), kCommandFlags);
  if (answer != REQ_KEYWORD) return answer;
  switch (inp_answer.chosen_id) {
    case kInsert: return CmdInsertProto();
    // Set after the guard is made, whose destructor clears it again however the insert ends.
    case kSingle: g_single = true; return CmdInsertProto();
    case kEdit: return CmdEditProtoObject();
    case kById: return insert_by_id();
    default: return 0;
  }
}

// Shows an error box and returns 0 without touching the scene.
int CmdProtoObj2() {
  msg_box_printf(plat::MB_ICONERROR, "%s", txt_load(kMsgNotAvailable));
  return 0;
}

namespace {

// The core's update of the placed object when the options ask for it.
void post_place_update(ENT_HEADER* object) {
  if (object && proto_update_after_insert && furn_elem_seams.protos.post_place_update)
    furn_elem_seams.protos.post_place_update(object);
}

}  // namespace

// Uses the current library if it still exists and passes the check, which is made without reports
// here; otherwise prompts until a file passes. Returns 3 when the object is placed and selected,
// else 0 or the answer that ended a prompt or the build.
int CmdInsertProto() {
  char path[PROTO_PATH_SIZE] = "";
  const char* current = CurProtoLibPath();
  bool ok = *current && file_exists(current, 0) && CheckProtoLibraryFiles(current, 0);
  if (ok) std::snprintf(path, sizeof path, "%s", current);
  while (!ok) {
    std::snprintf(path, sizeof path, "%s", start_folder().c_str());
    const int answer = inp_file_name_prompt_va(path, txt_load(kPromptLibrary), 0, 0, nullptr, ".ptl", nullptr);
    if (answer != 3) return answer;
    remember_folder(path);
    ok = CheckProtoLibraryFiles(path, 1) != 0;
  }
  SetProtoLibPath(path);
  const std::int32_t id = LoadProtoList();
  if (!id) return 0;
  const int built = BuildProtoObject(id, nullptr);
  if (built != 3) return built;
  undo_begin_step(PROTO_COMMAND);
  // Taken before placing, as the mark from which sel_select_list picks up the new object;
  // afterwards the new object is the last one.
  ENT_HEADER* before = scene_state.scene_objects.last;
  const MAT4 placement = view_coords_state.ucs_pair[1];
  if (!PlaceProtoPreviewEntity(&placement, 0, 1)) {
    undo_cancel_step();
    return 0;
  }
  ENT_HEADER* placed = scene_state.scene_objects.last;
  const int r = sel_select_list(before);
  // Ending the selection step any other way cancels the undo step, so the object placed just above
  // does not stay.
  if (r != 3) {
    undo_cancel_step();
    return r;
  }
  undo_commit_step();
  post_place_update(placed);
  return r;
}

// Returns the chosen prototype id of the current library, or 0 when there is none. The loop
// repeats only after a change of library, and each round has its own Chooser, so the old table is
// closed before the new one is opened.
std::int32_t LoadProtoList() {
  for (;;) {
    Chooser c;
    const int opened = open_chooser(c);
    if (opened == 0) {
      char ptt[PROTO_PATH_SIZE];
      CurProtoLibPartPath(PROTO_PART_PTT, ptt);
      const char* format = txt_res_field(kTextPreview, 2);
      char text[512];
      std::snprintf(text, sizeof text, format && *format ? format : "%s", ptt);
      msg_show(kMsgPlain, text, 0);
      // With the path emptied, the next insert fails its test of the current library and prompts
      // for a file.
      SetProtoLibPath("");
      return 0;
    }
    if (opened < 0) {
      msg_show(kMsgNotLibrary, CurProtoLibPath(), 0);
      return 0;
    }
    const std::int32_t count = rcd_count(&c.table);
    // One row gives its id at once, and an empty or unreadable table is reported. With two or more
    // rows this block is passed over and the dialog decides.
    if (g_single && count <= 1) {
      double id = 0;
      if (count == 1 && rcd_first(&c.table) && rcd_get(&c.table, c.id_field, &id, 0))
        return static_cast<std::int32_t>(id);
      msg_show(kMsgNotLibrary, CurProtoLibPath(), 0);
      return 0;
    }
    // A typed id is only looked up in the table; no dialog is shown, and an unknown id ends with a
    // message and 0.
    if (proto_command_line_id) {
      const std::string filter = "ProtoID==" + std::to_string(proto_command_line_id);
      if (count > 0 && rcd_find(&c.table, filter.c_str())) return proto_command_line_id;
      msg_show(kMsgNotLibrary, CurProtoLibPath(), 0);
      return 0;
    }
    const int ended = dlg_run_template("PROTO_LIST", nullptr, &chooser_proc, &c, 1);
    if (c.other) {
      char path[PROTO_PATH_SIZE] = "";
      if (!ChooseProtoLibFromHistory(path)) return 0;
      remember_folder(path);
      if (!CheckProtoLibraryFiles(path, 1)) return 0;
      SetProtoLibPath(path);
      continue;
    }
    return ended == 1 ? c.id : 0;
  }
}

// Like LoadProtoList but with a row for no prototype, so 0 is a valid choice here and cancelling
// gives -1. A table that cannot be used also returns 0.
std::int32_t RunProtoChooser(plat::WindowHandle owner, std::int32_t id) {
  for (;;) {
    Chooser c;
    c.with_none = true;
    c.id = id;
    const int opened = open_chooser(c);
    if (opened == 0) return 0;
    if (opened < 0) {
      msg_show(kMsgNotLibrary, CurProtoLibPath(), 0);
      return 0;
    }
    const int ended = dlg_run_template("PROTO_LIST", owner, &chooser_proc, &c, 1);
    if (c.other) {
      if (!library_from_dialog()) return 0;
      // The id belonged to the library just left; in the new one the same number could be a
      // different prototype.
      id = 0;
      continue;
    }
    return ended == 1 ? c.id : -1;
  }
}

// Rebuilds the picked object from its own stored parameters and puts the result in its place. The
// old object is deleted only after the new one has been placed and moved, so every earlier way out
// leaves it in the scene.
int CmdEditProtoObject() {
  static const std::int32_t kOptions[] = {kTyped, kListEnd};
  bool typed = false;
  ENT_HEADER* picked = nullptr;
  for (;;) {
    sel_reset_request();
    // Set again on each round because the reset just before it starts a fresh request. The filter
    // turns a picked part into its top-level owner, and rejects objects without a parameter text.
    sel_req.root_finder = &ProtoObjectPickFilter;
    int type = 0, clicked = 0;
    // Once the keyword has been given it is no longer offered, and the loop asks for the object
    // again.
    const std::int32_t* offered = typed ? nullptr : kOptions;
    const int answer =
        inp_pick_object(0, txt_load(kPromptObject), offered, offered, 0, 1, nullptr, &type, &picked, &clicked);
    if (answer == REQ_KEYWORD) {
      typed = true;
      continue;
    }
    if (answer != 3) return answer;
    break;
  }
  MAT4 old_place;
  std::string library;
  std::int32_t id = 0;
  if (!picked || !ObjPlacementMatrix(picked, &old_place) || !ProtoInfoItems(ProtoInfoOf(picked), &library, &id)) {
    msg_show(kMsgNoPrototype, nullptr, 0);
    if (picked) obj_unhighlight_redraw(picked);
    return 0;
  }
  const bool mirrored = mat4_is_mirror(&old_place) != 0;
  const int found = resolve_library(library);
  if (found != 3) {
    msg_show(kMsgNoPrototype, nullptr, 0);
    return found;
  }
  // A set id makes BuildProtoObject take the parameters from the command line instead of the
  // dialog. It is cleared right after the build, on success and failure alike.
  if (typed) proto_command_line_id = id;
  const int built = BuildProtoObject(id, picked);
  proto_command_line_id = 0;
  if (built != 3) {
    obj_unhighlight_redraw(picked);
    return built;
  }
  undo_begin_step(PROTO_COMMAND);
  // Placed without a matrix and without drawing, because the object still has to be moved; it is
  // drawn once at its final place.
  if (!PlaceProtoPreviewEntity(nullptr, 0, 0)) {
    undo_cancel_step();
    return 0;
  }
  ENT_HEADER* made = scene_state.scene_objects.last;
  MAT4 new_place, move;
  if (!ObjPlacementMatrix(made, &new_place) || !mat4_invert(&new_place, &move)) {
    undo_cancel_step();
    msg_show(kMsgNoPrototype, nullptr, 0);
    return 0;
  }
  // The move undoes the new object's own placement and then applies the old one. If the new frame
  // lies at x 10 and the old one at x 250, unrotated, the object is moved by 240.
  mat4_premultiply(&move, &old_place);
  obj_transform_tree(made, &move);
  // The transform mirrors the new object as the old one was; the marks of
  // orientation follow it where the core has a flip for them.
  if (mirrored && furn_elem_seams.orientation.flip) furn_elem_seams.orientation.flip(made);
  // Inside the same undo step as the placing, so a single undo brings the old object back and
  // removes the new one.
  obj_delete_from_scene(picked);
  D_POINT lo{}, hi{};
  if (obj_extents(made, &lo, &hi)) scene_extents_add(&lo, &hi);
  obj_draw_tree(made, 0);
  undo_commit_step();
  post_place_update(made);
  return 3;
}

// With build set, only builds from the text. Otherwise a non-empty text decides the library and
// the preselected prototype, and without one the caller's library and id do. Returns 3 with id 0
// when no prototype was chosen, and 0 when the user cancels.
int ChooseProtoAndParams(plat::WindowHandle owner, std::string* library, std::int32_t* id, std::string* text,
                         int build) {
  if (build) return EditProtoParams(text, nullptr, owner, *id, 1);
  std::int32_t preselect = 0;
  bool taken = false;
  std::string file;
  std::int32_t stored = 0;
  if (text && !text->empty()) {
    *id = 0;
    // A text that does not parse is dropped, and the chooser then opens on the current library
    // without a preselection.
    if (!ProtoInfoItems(*text, &file, &stored)) {
      text->clear();
    } else {
      preselect = stored;
      taken = resolve_library_quietly(file);
      if (!taken && !library_from_dialog()) return 0;
      taken = true;
    }
  } else {
    preselect = *id;
    if (!library->empty() && file_exists(library->c_str(), 0) && CheckProtoLibraryFiles(library->c_str(), 0)) {
      SetProtoLibPath(library->c_str());
    } else {
      if (!library_from_dialog()) return 0;
      // The caller's id counted for the library that could not be used, so it is not preselected
      // in its replacement.
      preselect = 0;
    }
    taken = true;
  }
  // Brought level before the chooser runs, so that a difference afterwards shows that the user
  // switched libraries there.
  if (taken) *library = CurProtoLibPath();
  const std::int32_t chosen = RunProtoChooser(owner, preselect);
  if (chosen < 0) return 0;
  if (*library != CurProtoLibPath()) {
    *library = CurProtoLibPath();
    if (text) text->clear();
  }
  *id = chosen;
  if (chosen == 0) return 3;
  // The text holds the values of the prototype it was stored for. If it named id 5 and the user
  // picks 7, it is emptied, so that those values are not applied to the parameters of 7.
  if (chosen != preselect && text) text->clear();
  return EditProtoParams(text, nullptr, owner, chosen, 0);
}

int PrepareProtoFromInfo(const std::string& text) {
  std::string file;
  std::int32_t id = 0;
  if (!ProtoInfoItems(text, &file, &id)) {
    msg_show(kMsgBad, nullptr, 0);
    return 0;
  }
  const int found = resolve_library(file);
  if (found != 3) {
    msg_show(kMsgBad, nullptr, 0);
    return found;
  }
  return 0;
}

// CmdProtoObj is reached both by its own command and through the smart command's option, so its
// busy test covers both ways in.
void proto_commands_install() {
  cmd_set_handler(PROTO_COMMAND, &CmdProtoObj);
  cmd_set_handler(PROTO_COMMAND2, &CmdProtoObj2);
  // The smart command's prototype option is this command with its own prompt.
  smart_seams.prototype_action = &CmdProtoObj;
}
