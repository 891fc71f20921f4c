/*
 * Turns a library prototype into a drawing object: its parameters are read from the library
 * tables, overlaid with the values stored in an earlier object, changed by the user if asked, and
 * handed to the prototype's macro as global variables. The macro runs in a nested command loop
 * that has to leave exactly one new object at the end of the scene list. That object gets a text
 * with its library, prototype and values, which a later edit reads back, and moves out of the
 * scene into g_preview. From there it is placed in the scene or saved to a temporary file. The
 * library is the one CurProtoLibPath names, so it has to be chosen before a prototype is edited or
 * built.
 */
#include "furniture/elements/proto_build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/containers/macstate.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/records/rcd.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/seams.h"
#include "furniture/elements/project_files.h"
#include "furniture/elements/proto_library.h"
#include "furniture/elements/proto_options.h"
#include "furniture/room/placement/placement_seams.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_slots.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/numtext.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/txtlist.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "render/views/view_coords.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/fielddlg.h"

// Here only zero or not zero counts: not zero lets BuildProtoObject ask for the values on the
// command line instead of in the dialog.
std::int32_t proto_command_line_id = 0;

namespace {

constexpr int kMsgBad = 13355, kMsgLoop = 13356, kMsgLost = 13357, kMsgNoObject = 13385, kMsgTwoObjects = 13386,
              kMsgNoInfo = 13387, kMsgMacroTable = 13281, kMsgMacroEntry = 13282, kMsgNoMacroFile = 13905;
constexpr int kTextBelow = 13352, kTextAbove = 13353, kTextParameter = 13354, kTextHidden = 13949,
              kTextNotInList = 6053;
constexpr std::int32_t kNameFlags = 9216, kValueFlags = 6;
// Objects of this type carry their placement matrix in their own data, see ObjPlacementMatrix.
constexpr int kInsertType = 5;

// Owned by this module while set and kept outside the scene list. Placing it without a copy hands
// it to the scene; otherwise FreeProtoPreviewEntity destroys it.
ENT_HEADER* g_preview = nullptr;
// Gives macros loaded without a path a name of their own: "0", "1" and so on.
std::int32_t g_numbered = 0;

std::string file_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file the library names, below its folder only; "" when it is not there
// or would leave the folder.
std::string below_folder(const std::string& folder, const std::string& stored) {
  // The library's texts are in code page 1251 while the file search takes UTF-8, so both parts are
  // converted going in and the result coming out.
  const auto found = plat::find_data_file(plat::cp1251_to_utf8(folder), plat::cp1251_to_utf8(stored));
  return found ? plat::utf8_to_cp1251(*found) : std::string();
}

// The value formatted as stored values are: width 10, the program's decimals, zeros trimmed.
std::string number_text(double value) {
  char out[TEXT_NUMBER_SIZE];
  text_format_number_trim(value, 10, num_length_decimals, 1, 0, out);
  return out;
}

bool parse_number(const char* text, double* out) {
  std::int16_t error = 0;
  return text_parse_number_only(text, out, &error) != 0;
}

// Closes its table when it goes out of scope, so the readers below can return from the middle of a
// loop without closing it themselves.
struct Table {
  RCD h{};
  bool open = false;
  ~Table() {
    if (open) rcd_close(&h);
  }
  // Call it once per Table: a second open would overwrite the handle of the first without closing
  // it.
  bool at(const std::string& path, const char* filter) {
    open = rcd_open(&h, nullptr, path.c_str(), filter, 1) != 0;
    return open;
  }
  bool text(const char* field, std::string* out) {
    std::int16_t n = 0;
    char buffer[256] = "";
    if (!rcd_field_index(&h, field, &n) || !rcd_get(&h, n, buffer, sizeof buffer)) return false;
    // The field may come padded with blanks; they are cut so that names and file names compare and
    // join correctly. On failure *out keeps its old value.
    std::string s = buffer;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    *out = s;
    return true;
  }
  // 1 read, 0 failed, -1 empty (when allowed).
  int number(const char* field, double* out, bool empty_allowed = false) {
    std::int16_t n = 0;
    if (!rcd_field_index(&h, field, &n)) return 0;
    if (rcd_get(&h, n, out, 0)) return 1;
    // An empty number also makes rcd_get fail, so the handle's error code tells it from a real
    // failure. Without empty_allowed both give 0.
    return empty_allowed && h.error == RCD_ERR_EMPTY_NUMBER ? -1 : 0;
  }
};

// Takes the first row with the id. The macro is required and its file has to exist below the
// library folder; a missing picture only leaves picture_path empty, and the dialog then opens
// without one.
bool read_prototype(const std::string& library, std::int32_t id, PROTO_ROW* row) {
  char ptt[PROTO_PATH_SIZE], folder[PROTO_PATH_SIZE];
  if (!ProtoLibPartPath(ptt, library.c_str(), PROTO_PART_PTT) ||
      !ProtoLibPartPath(folder, library.c_str(), PROTO_PART_FOLDER))
    return false;
  Table t;
  const std::string filter = "ProtoID==" + std::to_string(id);
  if (!t.at(ptt, filter.c_str()) || rcd_count(&t.h) < 1 || !rcd_first(&t.h)) return false;
  std::string macro, picture;
  if (!t.text("ProtoName", &row->name) || !t.text("ProtoMacro", &macro) || !t.text("ProtoPic", &picture) ||
      macro.empty())
    return false;
  row->macro_path = below_folder(folder, macro + ".mac");
  if (row->macro_path.empty()) return false;
  row->picture_path = picture.empty() ? std::string() : below_folder(folder, picture);
  return true;
}

bool read_parameters(const std::string& library, std::int32_t id, std::vector<PROTO_PARAM_REC>* params) {
  char ptp[PROTO_PATH_SIZE];
  ProtoLibPartPath(ptp, library.c_str(), PROTO_PART_PTP);
  Table t;
  const std::string filter = "ProtoID==" + std::to_string(id);
  if (!t.at(ptp, filter.c_str())) return false;
  // The count is tested before rcd_first, so a prototype without parameters skips the loop and
  // succeeds with an empty list.
  for (int more = rcd_count(&t.h) > 0 ? rcd_first(&t.h) : 0; more && !rcd_eof(&t.h); more = rcd_skip_fwd(&t.h)) {
    PROTO_PARAM_REC p{};
    std::string name;
    double par_id = 0, type = 0;
    if (!t.text("ParPrompt", &p.prompt) || !t.text("ParName", &name) || t.number("ParID", &par_id) != 1 ||
        t.number("ParType", &type) != 1 || t.number("DefValue", &p.default_value) != 1)
      return false;
    std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
    p.id = static_cast<std::int32_t>(par_id);
    const auto raw = static_cast<std::int32_t>(type);
    if (raw == 0 || raw > 4) return false;
    // A negative ParType means a list, and the number itself is the key of its entries: -7 gives
    // PROTO_LIST with list_key -7. Types 1 to 4 are taken as they are, and 0 or more than 4 has
    // already failed the read.
    p.type = raw < 0 ? std::int16_t{PROTO_LIST} : static_cast<std::int16_t>(raw);
    p.list_key = raw < 0 ? raw : p.id;
    p.value = p.default_value;
    if (p.type != PROTO_LIST) {
      // An empty limit gives -1 and means unbounded on that side; 0 is a read failure and ends the
      // whole read. Lists skip this because their entries are the limits.
      const int lo = t.number("MinValue", &p.minimum, true);
      const int hi = t.number("MaxValue", &p.maximum, true);
      if (!lo || !hi) return false;
      p.has_minimum = lo == 1;
      p.has_maximum = hi == 1;
    }
    params->push_back(std::move(p));
  }
  return true;
}

// Runs after read_parameters, which supplies the list keys matched here. It fills each list, picks
// the entry in force and drops the lists that stay empty.
bool read_lists(const std::string& library, std::vector<PROTO_PARAM_REC>* params) {
  bool any = false;
  for (const PROTO_PARAM_REC& p : *params) any = any || p.type == PROTO_LIST;
  // Without a list parameter the entries table is not opened, so a library lacking that table can
  // still be read.
  if (!any) return true;
  char pts[PROTO_PATH_SIZE];
  ProtoLibPartPath(pts, library.c_str(), PROTO_PART_PTS);
  Table t;
  if (!t.at(pts, nullptr)) return false;
  for (int more = rcd_count(&t.h) > 0 ? rcd_first(&t.h) : 0; more && !rcd_eof(&t.h); more = rcd_skip_fwd(&t.h)) {
    double key = 0, value = 0;
    std::string text;
    if (t.number("ParID", &key) != 1 || t.number("Value", &value) != 1 || !t.text("TValue", &text)) return false;
    // No break after a match: parameters with the same ParType share a key, and each gets its own
    // copy of the entry.
    for (PROTO_PARAM_REC& p : *params) {
      if (p.type != PROTO_LIST || p.list_key != static_cast<std::int32_t>(key)) continue;
      PROTO_LIST_ENTRY e{};
      std::snprintf(e.text, sizeof e.text, "%s", text.c_str());
      e.value = value;
      p.list.push_back(e);
    }
  }
  for (PROTO_PARAM_REC& p : *params) {
    if (p.type != PROTO_LIST) continue;
    if (p.list.empty()) {
      // Type 0 marks a list without entries for the removal below. It cannot be mistaken for a
      // type from the table, because read_parameters refuses 0. Later code relies on this when it
      // indexes list[selected] or takes list.front().
      p.type = 0;
      continue;
    }
    // The first entry stands when the default is not among the entries. With entries 16, 18 and 22
    // and a default of 20, selected stays 0 and the value becomes 16; as it differs from the
    // default, ProtoParamText stores it.
    p.selected = 0;
    for (std::size_t i = 0; i < p.list.size(); ++i)
      if (p.list[i].value == p.default_value) p.selected = static_cast<std::int32_t>(i);
    p.value = p.list[static_cast<std::size_t>(p.selected)].value;
  }
  params->erase(std::remove_if(params->begin(), params->end(), [](const PROTO_PARAM_REC& p) { return p.type == 0; }),
                params->end());
  return true;
}

// Whether the value fits the parameter; a list's entry chosen, an integer rounded down.
bool fit_value(PROTO_PARAM_REC& p, double value) {
  // On false the parameter keeps its former value and selection, so callers may ignore the result
  // and go on with what was there.
  switch (p.type) {
    case PROTO_YESNO:
      if (value != 0 && value != 1) return false;
      p.value = value;
      return true;
    case PROTO_LIST:
      for (std::size_t i = 0; i < p.list.size(); ++i)
        if (p.list[i].value == value) {
          p.selected = static_cast<std::int32_t>(i);
          p.value = value;
          return true;
        }
      return false;
    default:
      // Rounding comes before the bounds: 4.7 against a maximum of 4 becomes 4 and fits, while
      // -0.5 against a minimum of 0 becomes -1 and does not.
      if (p.type == PROTO_INTEGER) value = std::floor(value);
      if ((p.has_minimum && value < p.minimum) || (p.has_maximum && value > p.maximum)) return false;
      p.value = value;
      return true;
  }
}

// Splits a prototype text: byte 1, then items each ended by a zero byte, then byte 1 again. The
// callers have checked the first byte, so reading starts at 1. A text holding a file name, 12 and
// 0 gives three items.
std::vector<std::string> items_of(const std::string& text) {
  std::vector<std::string> items;
  std::size_t at = 1;
  while (at < text.size() && text[at] != '\x01') {
    const std::size_t end = text.find('\0', at);
    // An item without its closing zero is dropped, and the items before it are still returned.
    if (end == std::string::npos) break;
    items.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return items;
}

std::int32_t proto_info_definition() { return blk_find_by_name("$ProtoInfo"); }

// The boxed message of a value outside a parameter: 13354 [prompt] text value.
void show_out_of_bounds(const PROTO_PARAM_REC& p, int text, const std::string& value) {
  const std::string line = std::string(txt_load(kTextParameter)) + "[" + p.prompt + "]" + txt_load(text) + value;
  msg_show_boxed(TXT_ID_BARE, line.c_str(), 0);
}

// Type 2 rounded down, lists take the entry of the chosen text, bounds
// checked (the boxed message for the first that fails). false when one failed.
bool normalise(std::vector<PROTO_PARAM_REC>* params, const std::vector<std::string>* chosen_texts) {
  // Stops at the first value out of bounds; parameters before it keep the changes already made to
  // them.
  for (std::size_t i = 0; i < params->size(); ++i) {
    PROTO_PARAM_REC& p = (*params)[i];
    if (p.type == PROTO_INTEGER) p.value = std::floor(p.value);
    // chosen_texts runs parallel to params, one text per parameter. With null, as in a build
    // without a dialog, lists keep their present selection.
    if (p.type == PROTO_LIST && chosen_texts) {
      for (std::size_t k = 0; k < p.list.size(); ++k)
        if ((*chosen_texts)[i] == p.list[k].text) {
          // The first entry with that text is taken, even if a later one reads the same. A text
          // that matches no entry leaves the selection as it was.
          p.selected = static_cast<std::int32_t>(k);
          p.value = p.list[k].value;
          break;
        }
    }
    // Yes/no values and lists have no bounds to check.
    if (p.type != PROTO_REAL && p.type != PROTO_INTEGER) continue;
    if (p.has_minimum && p.value < p.minimum) {
      show_out_of_bounds(p, kTextBelow, number_text(p.minimum));
      return false;
    }
    if (p.has_maximum && p.value > p.maximum) {
      show_out_of_bounds(p, kTextAbove, number_text(p.maximum));
      return false;
    }
  }
  return true;
}

// Text 13949 holds the names as separate fields, compared without regard to case. A hidden
// parameter still goes to the dialog with its value, only flagged as hidden.
bool hidden_name(const char* name) {
  const int n = txt_res_field_count(kTextHidden);
  for (int i = 0; i < n; ++i) {
    const char* f = txt_res_field(kTextHidden, i);
    if (f && *f && text_cmp_nocase(f, name) == 0) return true;
  }
  return false;
}

// The record dialog over the parameters until their values hold; false cancelled.
bool edit_in_dialog(plat::WindowHandle owner, const PROTO_ROW& row, std::vector<PROTO_PARAM_REC>* params) {
  // The dialog's numbers are written to params before they are checked, so after a refusal the
  // next round shows what was typed and it can be corrected.
  for (;;) {
    const std::size_t n = params->size();
    // The vectors get their full size here because the dialog items keep pointers into texts,
    // numbers and lists. Nothing may make them grow before recdlg_run returns.
    std::vector<FIELDDLG_ITEM> items(n);
    std::vector<std::vector<const void*>> lists(n);
    std::vector<std::vector<char>> texts(n, std::vector<char>(260, '\0'));
    std::vector<double> numbers(n);
    for (std::size_t i = 0; i < n; ++i) {
      const PROTO_PARAM_REC& p = (*params)[i];
      FIELDDLG_ITEM& it = items[i];
      std::snprintf(it.label, sizeof it.label, "%s", p.prompt.c_str());
      it.flags = FIELDDLG_LIST_WIDE | (hidden_name(p.name) ? std::uint32_t{FIELDDLG_HIDDEN} : 0u);
      numbers[i] = p.value;
      if (p.type == PROTO_LIST) {
        it.kind = FIELDDLG_TEXT;
        for (const PROTO_LIST_ENTRY& e : p.list) lists[i].push_back(e.text);
        // The null ends the value list. It is added before data() is taken, since a later
        // push_back could move the array.
        lists[i].push_back(nullptr);
        it.values = lists[i].data();
        // The dialog counts positions from 1, selected counts from 0.
        it.default_position = p.selected + 1;
        it.default_value = p.list[static_cast<std::size_t>(p.selected)].text;
        std::snprintf(texts[i].data(), texts[i].size(), "%s", p.list[static_cast<std::size_t>(p.selected)].text);
        it.result = texts[i].data();
      } else {
        it.kind = p.type == PROTO_YESNO ? FIELDDLG_CHECK : FIELDDLG_NUMBER;
        it.default_value = &numbers[i];
        it.result = &numbers[i];
      }
    }
    const int answer = recdlg_run(owner, row.name.c_str(), row.picture_path.empty() ? nullptr : row.picture_path.c_str(),
                                  0, nullptr, items.data(), static_cast<int>(n), nullptr, nullptr);
    if (answer == 0) return false;
    std::vector<std::string> chosen(n);
    for (std::size_t i = 0; i < n; ++i) {
      PROTO_PARAM_REC& p = (*params)[i];
      // A list answer comes back as text; normalise turns it into the entry and its value.
      if (p.type == PROTO_LIST) chosen[i] = texts[i].data();
      else p.value = p.type == PROTO_YESNO ? (numbers[i] != 0 ? 1 : 0) : numbers[i];
    }
    if (normalise(params, &chosen)) return true;
  }
}

// "ParName:" and "ParValue:" until the entry ends with 2; false after 13355.
bool edit_on_command_line(std::vector<PROTO_PARAM_REC>* params) {
  for (;;) {
    const int name = req_ask(nullptr, nullptr, "ParName:", kNameFlags);
    // Ending at the name question keeps the values given so far.
    if (name == REQ_DONE) return true;
    PROTO_PARAM_REC* p = nullptr;
    if (name == REQ_STRING)
      for (PROTO_PARAM_REC& q : *params)
        if (text_cmp_nocase(q.name, req_answer_text()) == 0) p = &q;
    // An unknown name, or an answer that is not text, ends the whole edit with 13355.
    if (!p) break;
    const int value = req_ask(nullptr, nullptr, "ParValue:", kValueFlags);
    if (value != REQ_REAL && value != REQ_INTEGER) break;
    const double x = req_answer_number();
    if (p->type == PROTO_YESNO) {
      // Any number other than 0 counts as yes, so 5 is stored as 1.
      p->value = x != 0 ? 1 : 0;
    } else if (p->type == PROTO_LIST) {
      // A number missing from the list is reported, the first entry is taken and the questions go
      // on. For the numeric types a value out of bounds ends the edit instead.
      if (!fit_value(*p, x)) {
        show_out_of_bounds(*p, kTextNotInList, number_text(x));
        p->selected = 0;
        p->value = p->list.front().value;
      }
    } else if (!fit_value(*p, x)) {
      break;
    }
  }
  msg_show(kMsgBad, nullptr, 0);
  return false;
}

// Takes every object after `last` (the first object when null) out of the
// scene, erases and destroys it.
void destroy_new_objects(ENT_HEADER* last) {
  // The object after `last` is looked up anew each turn, because removing one changes the link.
  // `last` therefore has to be still in the scene list.
  for (;;) {
    ENT_HEADER* e = last ? last->links[0].next : scene_state.scene_objects.first;
    if (!e) break;
    // Unlinked before it is destroyed, so that the scene list does not keep a pointer to a freed
    // object.
    lst_remove_in_slot(0, &scene_state.scene_objects, e);
    obj_erase(e);
    obj_destroy(e, nullptr);
  }
}

// The state the nested loop may change, saved and put back by one guard.
class NestedRunGuard {
 public:
  // Built before the macro is loaded, since opening a macro already changes the interpreter's
  // position. Saving happens in the initialiser list, before the body changes anything.
  explicit NestedRunGuard(ENT_HEADER* edited)
      : journal_(undo_stop_journal()), defaults_(attr_state.current_set), line_(cmd_line),
        point_state_(inp_point_state), last_point_(view_coords_state.last_point), pc_(mac_interp.pc),
        expression_end_(mac_interp.expression_end) {
    ucs_[0] = view_coords_state.ucs_pair[0];
    ucs_[1] = view_coords_state.ucs_pair[1];
    // With both frames at identity the macro's coordinates do not depend on the frame the user has
    // set.
    mat4_identity(&view_coords_state.ucs_pair[0]);
    mat4_identity(&view_coords_state.ucs_pair[1]);
    const std::int32_t set = edited ? obj_attr_set_id(edited) : 0;
    // The edited object's attribute set is made current for the run. The extra reference keeps the
    // set alive until the destructor, even if the run lets go of it elsewhere.
    if (set) attr_add_ref(set, 1);
    held_ = set;
    attr_state.current_set = set;
  }
  ~NestedRunGuard() {
    // The former set becomes current again before the reference is dropped, so current_set does
    // not point at a set that may just have been released.
    attr_state.current_set = defaults_;
    if (held_) attr_add_ref(held_, -1);
    view_coords_state.ucs_pair[0] = ucs_[0];
    view_coords_state.ucs_pair[1] = ucs_[1];
    cmd_line = line_;
    inp_point_state = point_state_;
    view_coords_state.last_point = last_point_;
    mac_interp.pc = pc_;
    mac_interp.expression_end = expression_end_;
    // Restarted last, when the state is back in place, and only if undo_stop_journal returned
    // something other than 0.
    if (journal_) undo_start_journal();
  }
  // A copy would put the state back and drop the reference a second time.
  NestedRunGuard(const NestedRunGuard&) = delete;
  NestedRunGuard& operator=(const NestedRunGuard&) = delete;

 private:
  int journal_;
  std::int32_t defaults_;
  std::int32_t held_ = 0;
  CMD_LINE line_;
  INP_POINT_STATE point_state_;
  D_POINT last_point_;
  const char* pc_;
  const char* expression_end_;
  MAT4 ucs_[2];
};

// The macro made running, then the nested loop; the one new object, or null
// after its message (every new object destroyed).
ENT_HEADER* run_nested(ENT_HEADER* edited, const std::function<int()>& load) {
  // New objects are told from old ones by position: whatever follows this one after the run is
  // new. Null means the scene was empty, and then every object is new.
  ENT_HEADER* last = scene_state.scene_objects.last;
  int result = 0;
  {
    NestedRunGuard guard(edited);
    // A failed load has given its own message; the guard still puts the state back on this return.
    if (!load()) return nullptr;
    const std::int32_t floor = cmd_state.session_floor;
    // The floor is set to the depth with the new macro open, so it has to be taken after load. The
    // old value goes back after the loop, for the command loop outside this one.
    cmd_state.session_floor = mac_run_depth();
    result = cmd_session_loop();
    cmd_state.session_floor = floor;
  }
  // If the macro removed the remembered object, new and old can no longer be told apart. Nothing
  // is destroyed then; the selection is emptied and the run fails.
  if (last && !lst_contains_in_slot(0, &scene_state.scene_objects, last)) {
    msg_show(kMsgLost, nullptr, 0);
    while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
    return nullptr;
  }
  ENT_HEADER* first = last ? last->links[0].next : scene_state.scene_objects.first;
  // The first reason that applies is reported: the loop ended with something other than 3, no new
  // object, or more than one. Two new objects after a good run give 13386, and both are destroyed.
  const int message = result != 3 ? kMsgLoop : !first ? kMsgNoObject : first->links[0].next ? kMsgTwoObjects : 0;
  if (message) {
    msg_show(message, nullptr, 0);
    destroy_new_objects(last);
    return nullptr;
  }
  return first;
}

// The new object leaves the scene and becomes the preview object.
void keep_as_preview(ENT_HEADER* made) {
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
  lst_remove_in_slot(0, &scene_state.scene_objects, made);
  obj_erase(made);
  obj_notify_change(made, 0);
  // The earlier preview is destroyed only now, when its replacement is ready, so a failed run
  // leaves it untouched.
  FreeProtoPreviewEntity();
  g_preview = made;
}

std::vector<std::string> read_macro_text(const std::string& path) {
  std::vector<std::string> lines;
  BFS s{};
  if (!bfs_open(&s, path.c_str(), 1)) return lines;
  TXT_LIST list{};
  int limit = 0;
  if (txtlist_init(&list, 0) && txtlist_read(&s, &list, 0, &limit)) {
    char line[TXTLIST_LINE_MAX + 2];
    int length = 0;
    // Entries of the text list are numbered from 1.
    for (std::int32_t n = 1, count = txtlist_count(&list); n <= count; ++n)
      if (txtlist_get_entry(&list, n, line, &length) >= 0) lines.emplace_back(line);
  }
  txtlist_free(&list);
  bfs_close(&s);
  return lines;
}

// The record stored in the macro table (the last free entry, else appended)
// and opened as the running macro.
int store_and_run(const std::string& path, const std::vector<std::string>& text) {
  // Checked before the memcpy below, which copies the path with its closing zero into a field of
  // fixed size.
  if (path.size() > MAC_PATH_MAX) {
    msg_show(kMsgMacroTable, nullptr, 0);
    return 0;
  }
  MAC_LOADED m{};
  std::memcpy(m.path, path.c_str(), path.size() + 1);
  const std::string name = file_of(path);
  std::snprintf(m.name, sizeof m.name, "%s", name.c_str());
  bool ok = txtlist_init(&m.text, 0) != 0;
  for (const std::string& line : text) ok = ok && txtlist_add(&m.text, line.c_str()) != 0;
  if (!ok) {
    txtlist_free(&m.text);
    msg_show(kMsgMacroTable, nullptr, 0);
    return 0;
  }
  m.flags = MAC_LOADED_UNCOMPILED;
  std::int32_t index = -1;
  // Flags 0 mark a free entry. The search runs from the end and stops at the first hit: with
  // entries 1 and 3 free, 3 is used. Reusing entries keeps the table from growing with every run.
  for (std::int32_t i = static_cast<std::int32_t>(mac_run.loaded.size()) - 1; i >= 0 && index < 0; --i)
    if (mac_run.loaded[static_cast<std::size_t>(i)].flags == 0) index = i;
  if (index >= 0) {
    mac_run.loaded[static_cast<std::size_t>(index)] = std::move(m);
  } else {
    mac_run.loaded.push_back(std::move(m));
    index = static_cast<std::int32_t>(mac_run.loaded.size()) - 1;
  }
  return mac_open(index, static_cast<std::int32_t>(mac_run.params.size()));
}

// The name declared global at the present level and its variable set.
bool set_global(const char* name, std::uint8_t tag, const void* value) {
  char folded[TXTLIST_LINE_MAX + 1];
  std::snprintf(folded, sizeof folded, "%s", name);
  // The length has to stay below the size of the record's name field. The name is checked in the
  // local copy, and that copy is also what is recorded and looked up.
  const auto length = std::strlen(folded);
  if (!mac_state || length == 0 || length >= sizeof(MAC_GLOBAL_NAME::name) || !mac_check_identifier(folded, 1))
    return false;
  MAC_GLOBAL_NAME record{};
  std::memcpy(record.name, folded, length);
  record.length = static_cast<std::uint8_t>(length);
  // Declared before the lookup, so that mac_lookup_var finds the name as a global.
  garr_append(&mac_state->array3, &record);
  const MAC_REF ref = mac_lookup_var(folded, 0, 0);
  return ref > 0 && mac_store_value(ref, tag, value);
}

// The shared steps of EditProtoParams and BuildProtoObject: the prototype
// read and its values set; 0 after 13355.
int prepare(std::int32_t id, const std::string& text, ENT_HEADER* object, PROTO_ROW* row,
            std::vector<PROTO_PARAM_REC>* params) {
  if (!ProtoReadParams(CurProtoLibPath(), id, row, params)) {
    msg_show(kMsgBad, nullptr, 0);
    return 0;
  }
  // A text from the caller counts only when it starts with byte 1; otherwise the object's own text
  // is used. With neither, the library's defaults stay.
  const std::string stored = !text.empty() && text[0] == '\x01' ? text : ProtoInfoOf(object);
  if (!stored.empty() && !ProtoApplyParamText(stored, params)) {
    msg_show(kMsgBad, nullptr, 0);
    return 0;
  }
  return 1;
}

// Steps 7 to 12: the macro run with the values, the object given its text
// (and the edited object's look) and kept as the preview object.
int build(std::int32_t id, const PROTO_ROW& row, const std::vector<PROTO_PARAM_REC>& params, ENT_HEADER* edited,
          bool take_look) {
  // On success the result is 3 and the object waits in g_preview; on failure it is 0 and the new
  // object is gone from the scene.
  const std::vector<std::string> text = read_macro_text(row.macro_path);
  ENT_HEADER* made = run_nested(edited, [&] { return LoadProtoMacro(text, row.macro_path.c_str(), params); });
  if (!made) return 0;
  // Only the library's file name is stored, not its folder, so the text does not tie the object to
  // one place on disk.
  const std::string info = ProtoParamText(file_of(CurProtoLibPath()).c_str(), id, params, proto_write_all_params);
  const std::int32_t definition = proto_info_definition();
  if (definition <= 0 || !obj_set_attr(definition, made, info.c_str())) {
    msg_show(kMsgNoInfo, nullptr, 0);
    // run_nested has made sure that this is the only new object, so starting after its predecessor
    // destroys just this one. A null predecessor means it is the first in the scene.
    destroy_new_objects(made->links[0].prev);
    return 0;
  }
  // BuildProtoObject asks for the look of the edited object; EditProtoParams does not.
  if (take_look && edited) {
    made->layer = edited->layer;
    made->colour = edited->colour;
    made->line_type = edited->line_type;
    made->line_scale = edited->line_scale;
    made->line_width = edited->line_width;
  }
  keep_as_preview(made);
  return 3;
}

}  // namespace

int ProtoReadParams(const char* library, std::int32_t id, PROTO_ROW* row, std::vector<PROTO_PARAM_REC>* params) {
  params->clear();
  if (!library || !*library) return 0;
  // The order matters: read_lists fills parameters that read_parameters has made. After a failure
  // params may be partly filled and is not to be used.
  return read_prototype(library, id, row) && read_parameters(library, id, params) && read_lists(library, params);
}

int ProtoApplyParamText(const std::string& text, std::vector<PROTO_PARAM_REC>* params) {
  if (text.empty() || text[0] != '\x01') return 0;
  const std::vector<std::string> items = items_of(text);
  // Items 0 and 1 are the library file and the prototype number; pairs of parameter id and value
  // follow from item 2 until an id of 0.
  for (std::size_t i = 2; i < items.size(); i += 2) {
    double id = 0, value = 0;
    if (!parse_number(items[i].c_str(), &id)) return 0;
    if (id == 0) break;
    if (i + 1 >= items.size() || !parse_number(items[i + 1].c_str(), &value)) return 0;
    // An id the prototype no longer has is passed over, and a value that no longer fits leaves the
    // default. Neither fails the call, so older texts still apply after the library has changed.
    for (PROTO_PARAM_REC& p : *params)
      if (p.id == static_cast<std::int32_t>(id)) fit_value(p, value);
  }
  return 1;
}

// The counterpart of items_of. Prototype 12 with parameter 3 changed to 600 gives the items
// library file, 12, 3, 600 and 0 between two bytes 1.
std::string ProtoParamText(const char* library_file, std::int32_t id, const std::vector<PROTO_PARAM_REC>& params,
                           int store_all) {
  std::string text(1, '\x01');
  const auto item = [&text](const std::string& s) {
    text += s;
    text += '\0';
  };
  item(library_file);
  item(std::to_string(id));
  for (const PROTO_PARAM_REC& p : params) {
    // A value equal to its default is left out unless store_all is set. Read back later, that
    // parameter takes whatever default the library has by then.
    if (!store_all && p.value == p.default_value) continue;
    item(std::to_string(p.id));
    item(number_text(p.value));
  }
  item("0");
  text += '\x01';
  return text;
}

int ProtoInfoItems(const std::string& text, std::string* library_file, std::int32_t* id) {
  if (text.empty() || text[0] != '\x01') return 0;
  const std::vector<std::string> items = items_of(text);
  double x = 0;
  // The number has to be whole and within 2e9, which keeps the cast to 32 bits in range; 12.5 is
  // refused. The outputs are written only on success.
  if (items.size() < 2 || !parse_number(items[1].c_str(), &x) || x != std::floor(x) || std::fabs(x) > 2e9) return 0;
  *library_file = items[0];
  *id = static_cast<std::int32_t>(x);
  return 1;
}

// Reads the pairs as ProtoApplyParamText does but needs no library, so values come back unchecked
// against any parameter. On a bad item it returns 0 with the pairs before it already in the list.
int ProtoInfoPairs(const std::string& text, std::vector<std::pair<std::int32_t, double>>* pairs) {
  if (text.empty() || text[0] != '\x01') return 0;
  const std::vector<std::string> items = items_of(text);
  pairs->clear();
  for (std::size_t i = 2; i < items.size(); i += 2) {
    double id = 0, value = 0;
    if (!parse_number(items[i].c_str(), &id)) return 0;
    if (id == 0) break;
    if (i + 1 >= items.size() || !parse_number(items[i + 1].c_str(), &value)) return 0;
    pairs->emplace_back(static_cast<std::int32_t>(id), value);
  }
  return 1;
}

std::string ProtoInfoOf(const ENT_HEADER* object) {
  const std::int32_t definition = proto_info_definition();
  const std::int32_t value = object && definition > 0 ? obj_attr_find0(definition, object) : 0;
  std::uint8_t type = 0;
  std::int32_t size = 0;
  auto* bytes = static_cast<char*>(value ? attr_value_copy(value, &type, &size) : nullptr);
  if (!bytes) return {};
  // Built with the size because the text has zero bytes between its items; a plain C string would
  // end after the library name.
  std::string text(bytes, static_cast<std::size_t>(size));
  VFree(bytes);
  // Another value type, or a text without the leading byte 1, counts as no prototype text. Callers
  // rely on this to tell prototype objects from the rest.
  if (type != 3 || text.empty() || text[0] != '\x01') return {};
  return text;
}

int EditProtoParams(std::string* text, ENT_HEADER* object, plat::WindowHandle owner, std::int32_t id, int build_now) {
  PROTO_ROW row;
  std::vector<PROTO_PARAM_REC> params;
  if (!prepare(id, text ? *text : std::string(), object, &row, &params)) return 0;
  if (build_now) {
    // Without a dialog a value out of its bounds cannot be mended: the build ends.
    if (!normalise(&params, nullptr)) {
      msg_show(kMsgBad, nullptr, 0);
      return 0;
    }
    return build(id, row, params, object, false);
  }
  // In this branch nothing is built: the chosen values go back as text, which the caller can pass
  // in again with build_now.
  if (!edit_in_dialog(owner, row, &params)) return 0;
  if (text) *text = ProtoParamText(file_of(CurProtoLibPath()).c_str(), id, params, proto_write_all_params);
  return 3;
}

int BuildProtoObject(std::int32_t id, ENT_HEADER* object) {
  PROTO_ROW row;
  std::vector<PROTO_PARAM_REC> params;
  if (!prepare(id, std::string(), object, &row, &params)) return 0;
  // The command line serves new objects and those that already have a prototype text. An object
  // without one goes to the dialog even when the id is set.
  const bool typed = proto_command_line_id != 0 && (!object || !ProtoInfoOf(object).empty());
  if (typed) {
    if (!edit_on_command_line(&params)) return 0;
  } else if (!edit_in_dialog(nullptr, row, &params)) {
    return 0;
  }
  return build(id, row, params, object, true);
}

int LoadProtoMacro(const std::vector<std::string>& text, const char* macro_path,
                   const std::vector<PROTO_PARAM_REC>& params) {
  char folder[PROTO_PATH_SIZE];
  if (!CurProtoLibPartPath(PROTO_PART_FOLDER, folder)) {
    msg_show(kMsgMacroTable, nullptr, 0);
    return 0;
  }
  if (!store_and_run(macro_path ? macro_path : "", text)) return 0;
  // Declared global in the macro's own frame, so that its lines reach them.
  bool ok = true;
  for (const PROTO_PARAM_REC& p : params) ok = ok && set_global(p.name, MAC_NUMBER, &p.value);
  ok = ok && set_global("ProtoPath", MAC_STRING, folder);
  if (!ok) {
    // The macro is already open at this point; without the stop it would stay on the run stack
    // with some of its variables missing.
    mac_stop_all();
    msg_show(kMsgMacroTable, nullptr, 0);
    return 0;
  }
  return 1;
}

int LoadNumberedMacro(const std::vector<std::string>& text) {
  // The number takes the place of the path. It goes up even if the load then fails, so a number is
  // not used twice.
  return store_and_run(std::to_string(g_numbered++), text);
}

int BuildProtoFromMacroFile(const char* macro_file) {
  if (!macro_file || !file_exists(macro_file, 0)) {
    msg_show(kMsgNoMacroFile, macro_file ? macro_file : "", 0);
    return 0;
  }
  const std::vector<std::string> text = read_macro_text(macro_file);
  // No edited object, no parameters and no ProtoPath: the macro runs as it stands, and its object
  // gets no prototype text here.
  ENT_HEADER* made = run_nested(nullptr, [&] { return LoadNumberedMacro(text); });
  if (!made) return 0;
  keep_as_preview(made);
  return 3;
}

// The module stays the owner. The pointer is good until the preview is replaced, freed, or placed
// without a copy.
ENT_HEADER* ProtoPreviewEntity() { return g_preview; }

void FreeProtoPreviewEntity() {
  if (g_preview) obj_destroy(g_preview, nullptr);
  g_preview = nullptr;
}

// Returns 0 with the scene unchanged when there is no preview, or when the copy or the
// transformation fails. With copy set the preview stays for further placements.
int PlaceProtoPreviewEntity(const MAT4* matrix, int copy, int redraw) {
  if (!g_preview) return 0;
  ENT_HEADER* object = g_preview;
  if (copy) {
    ENT_HEADER* made = nullptr;
    if (!obj_copy_tree(g_preview, &made, 0, nullptr) || !made) return 0;
    object = made;
  } else {
    // Cleared before the transformation, so that destroying the object on failure does not leave
    // g_preview pointing at it.
    g_preview = nullptr;
  }
  if (matrix && !obj_transform_tree(object, matrix)) {
    obj_destroy(object, nullptr);
    return 0;
  }
  D_POINT lo{}, hi{};
  // Measured after the transformation, so the scene's extents grow by the final position; an
  // object without extents leaves them alone.
  if (obj_extents(object, &lo, &hi)) scene_extents_add(&lo, &hi);
  lst_append_in_slot(0, &scene_state.scene_objects, object);
  undo_note_added(object);
  if (redraw) obj_draw_tree(object, 0);
  return 1;
}

// Climbs to the outermost owner, so picking a part yields the whole prototype object, or null when
// that has no prototype text.
ENT_HEADER* ProtoObjectPickFilter(ENT_HEADER* object) {
  ENT_HEADER* top = object;
  while (top && top->owner) top = top->owner;
  return top && !ProtoInfoOf(top).empty() ? top : nullptr;
}

int ObjPlacementMatrix(ENT_HEADER* object, MAT4* matrix) {
  if (!object) return 0;
  if (object->type == kInsertType) {
    *matrix = ent_data_as<INSERT_DATA>(object)->placement;
    return 1;
  }
  // Other types have no stored matrix, so the frame is worked out from the object. The mirror flag
  // is not passed on to the caller.
  int mirror = 0;
  return omod_object_frame(object, matrix, &mirror) ? 1 : 0;
}

int WriteProtoTempFile(char* path) {
  if (!g_preview) return 0;
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
  // The preview is linked into the emptied selection by itself, without joining the scene, so that
  // it is the one object selected while the file is saved.
  lst_append_in_slot(1, &scene_state.scene_selection, g_preview);
  char file[MODULE_PATH_SIZE] = "";
  std::int32_t count = 0;
  int ok = MakeModulePath(file, "__PROTO.J7");
  if (ok) {
    file_delete(file);
    ok = slot_save_scene(file, 1, &count, nullptr, nullptr, nullptr);
    // path needs room for MODULE_PATH_SIZE characters and is written only on success. A file from
    // a failed save is deleted.
    if (ok) std::snprintf(path, MODULE_PATH_SIZE, "%s", file);
    else file_delete(file);
  }
  // Unlinked before the free below, which would otherwise leave a dangling pointer in the
  // selection. The preview is used up whether or not the save worked.
  lst_remove_in_slot(1, &scene_state.scene_selection, g_preview);
  FreeProtoPreviewEntity();
  return ok ? 1 : 0;
}

// Fills the slots through which the frame and the placement code reach this module; until then,
// and after the uninstall, they are not set to these functions.
void proto_build_install() {
  frame_seams.scene.proto_preview_free = &FreeProtoPreviewEntity;
  // A prototype object is one whose prototype text is there.
  placement_seams.is_prototype_object = [](const ENT_HEADER* object) { return ProtoInfoOf(object).empty() ? 0 : 1; };
}

void proto_build_uninstall() {
  frame_seams.scene.proto_preview_free = nullptr;
  placement_seams.is_prototype_object = nullptr;
}
