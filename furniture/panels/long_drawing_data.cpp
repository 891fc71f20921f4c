/*
 * Finds which kinds of long element the scene holds, lets the user untick some, writes a text
 * record for each element of the ticked kinds and then runs a drawing macro once per ticked kind.
 * Single elements are written straight from the scene list, groups through their members, and both
 * end in WriteLongDrawingRecord. The position numbers are checked before the first record, because
 * the records carry them. The file is finished before the macro is looked up, so it stays behind
 * when the macro is not found.
 */
#include "furniture/panels/long_drawing_data.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/appsvc.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/position_numbers.h"
#include "furniture/elements/proto_library.h"
#include "furniture/elements/structure_tree.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/tobj/tobj_macro.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "input/numtext.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

int (*long_drawing_macro_run)(const char* path, int count, const char* const* arguments) = &RunMacroForObjects;

namespace long_drawing_work {

constexpr int kFirstLine = 39600, kUnknownName = 39601, kBentNotDrawn = 39602;
constexpr int kFirstBox = 431, kHelp = 80, kHelpTopic = 12425, kFileMissing = 12529;
constexpr const char* kFileName = "custom.prf";
constexpr const char* kMacroName = "draw.mac";
// The catalogue's own prototype library, as the module's macro commands name it.
constexpr const char* kCatalogueLibrary = "Vevor.ptl";

std::string text(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}

std::string number_line(double x) {
  char buffer[TEXT_NUMBER_SIZE];
  return num_text_auto(x, buffer);
}

// An object without the attribute reads as kind 0, the same answer as a stored 0, so callers test
// the object type as well.
int long_kind(const ENT_HEADER* object) {
  double v = 0;
  return furn_attr_number(object, FA_LongsType, &v) ? static_cast<int>(v) : 0;
}

// The thickness from the catalogue: the sheet's for sheet materials, the
// section's first size for profiles, 0 for others. False when a lookup fails.
bool catalogue_thickness(const ElemDesc& d, double* thickness) {
  const ObjId* material_id = LongDescMaterial(&d);
  if (!material_id) return false;
  DB_LONG_INFO l{};
  DB_MATERIAL_INFO m{};
  const OID element = oid_of(d.element), material = oid_of(*material_id);
  if (!DbBridgeGetLongById(&l, &element) || !DbBridgeGetMaterial(&m, &material, d.kind == 1 ? 1 : 2)) return false;
  const OID zero{};
  // The detail record is looked up by fourth_id when that is filled in, otherwise by the
  // material's own id.
  const OID specific = std::memcmp(&m.fourth_id, &zero, sizeof zero) != 0 ? m.fourth_id : material;
  *thickness = 0;
  if (m.kind == 1) {
    DB_SHEET_DETAILS s{};
    if (!DbBridgeGetSheetMaterial(&s, &specific)) return false;
    *thickness = s.d2;
  } else if (m.kind == 2) {
    DB_PROFILE_DETAILS p{};
    if (!DbBridgeGetProfile(&p, &specific)) return false;
    *thickness = p.sizes[0];
  }
  return true;
}

// One end as it fills four lines of the record: the type, then three numbers. The zero defaults
// stand for ends an element does not have.
struct EndLines {
  std::int32_t type = 0;
  double v[3] = {0, 0, 0};
};

// The angle becomes the first number and the first two values of rest the other two, so rest must
// hold at least two doubles in a row.
EndLines profile_end(const ElemEnd& e) {
  EndLines out;
  out.type = e.mitre;
  out.v[0] = e.angle;
  std::memcpy(&out.v[1], e.rest.data(), 2 * sizeof(double));
  return out;
}

// The records of a group's elements of the ticked kinds; each member takes
// its own position (0 without one).
void write_member_records(ENT_HEADER* group, const LONG_KIND_SELECTION& s, const char* path) {
  ENT_LIST* members = omod_member_list(group);
  if (!members) return;
  for (ENT_HEADER* m = members->first; m; m = m->links[0].next) {
    const int k = long_kind(m);
    // Only direct members of type 1 are written; a group inside the group is passed over, not
    // walked.
    if (GetObjType(m) != 1 || k < 0 || k >= LONG_KIND_COUNT || !s.selected[k]) continue;
    ElemDesc d;
    if (!ElemDescFromObject(m, &d, 1)) {
      // The description is freed on the failed path too, as DrawLongsCommand does, so whatever a
      // partial read put into it is released.
      ElemDescFree(&d);
      continue;
    }
    double position = 0;
    if (!furn_attr_number(m, FA_Position, &position)) position = 0;
    // The result is not looked at: an element the catalogue does not know leaves no record, and
    // the walk goes on with the next member.
    WriteLongDrawingRecord(static_cast<std::int32_t>(position), d, path);
    ElemDescFree(&d);
  }
}

std::intptr_t item_set_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
  auto* s = static_cast<LONG_KIND_SELECTION*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      wnd_center_on_desktop(d.handle());
      for (int i = 0; i < LONG_KIND_COUNT; ++i) {
        d.set_text(kFirstBox + i, LongKindName(i).c_str());
        d.set_check(kFirstBox + i, s->selected[i] ? 1 : 0);
        // A kind absent from the scene keeps its caption but cannot be ticked. It starts unticked
        // when the selection was copied from the availability, and so stays out of the answer.
        d.enable(kFirstBox + i, s->available[i] != 0);
      }
      d.set_focus(kFirstBox);
      return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == plat::IDOK) {
        // The boxes are read back only on OK, and only a state of exactly 1 counts as ticked.
        for (int i = 0; i < LONG_KIND_COUNT; ++i) s->selected[i] = d.check(kFirstBox + i) == 1;
        d.end(plat::IDOK);
      } else if (id == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
      } else if (id == kHelp) {
        help_show_topic(kHelpTopic);
      } else {
        return 0;
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace long_drawing_work

// The number of lines is fixed whatever the kind, so a reader can count its way through the file:
// 4 for sub-kind, position, thickness and length, 4 ends of 4 lines make 16, then 4 sides and 1
// name, 25 in all. Profiles fill two ends and leave the other two and the sides at zero.
int WriteLongDrawingRecord(std::int32_t position, const ElemDesc& d, const char* path) {
  using namespace long_drawing_work;
  EndLines ends[4];
  double sides[4] = {0, 0, 0, 0}, length = 0;
  switch (d.kind) {
    case ELEM_PANEL:
      length = d.panel.sizes[0];
      for (int k = 0; k < 4; ++k) {
        ends[k].type = d.panel.corners[k].cut.type;
        for (int v = 0; v < 3; ++v) ends[k].v[v] = d.panel.corners[k].cut.v[v];
        sides[k] = d.panel.sides[k].value;
      }
      break;
    case ELEM_PROFILE:
      length = d.profile.length;
      ends[0] = profile_end(d.profile.start);
      ends[1] = profile_end(d.profile.finish);
      break;
    case ELEM_BENT_PROFILE:
      length = d.profile.arc[0];
      msg_show(TXT_ID_BARE, txt_load(kBentNotDrawn), 0);
      break;
    default: break;
  }
  double thickness = 0;
  // Looked up before any line is written, so an element without a catalogue thickness leaves the
  // file untouched.
  if (!catalogue_thickness(d, &thickness)) return 0;
  std::string long_name, material_name;
  OID long_id{}, material_id{};
  const bool named = DbBridgeGetLongMaterialNames(d, &long_name, &long_id, &material_name, &material_id) != 0;
  std::vector<std::string> lines{std::to_string(d.sub_kind), std::to_string(position), number_line(thickness),
                                 number_line(length)};
  for (const EndLines& e : ends) {
    lines.push_back(std::to_string(e.type));
    for (double v : e.v) lines.push_back(number_line(v));
  }
  for (double s : sides) lines.push_back(number_line(s));
  // Missing names do not stop the record; the last line then holds the text for an unknown name
  // and the count of lines stays the same.
  lines.push_back(named ? long_name + material_name : text(kUnknownName));
  for (const std::string& line : lines)
    if (!file_append_line(path, line.c_str(), 1)) return 0;
  return 1;
}

int ItemSetDialog(LONG_KIND_SELECTION* selection) {
  // The dialog works on a copy, so boxes changed before a cancel do not reach the caller's
  // selection.
  LONG_KIND_SELECTION copy = *selection;
  const int r = dlg_run_template("ITEM_SET", plat::ui().main_window(), &long_drawing_work::item_set_proc, &copy, 1);
  if (r != plat::IDOK) return 0;
  *selection = copy;
  return 3;
}

int DrawLongsCommand() {
  using namespace long_drawing_work;
  LONG_KIND_SELECTION s;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    const int type = GetObjType(e);
    // Other object types get -1, which keeps them from being counted as kind 0 by long_kind.
    const int k = type == 1 || type == 2 ? long_kind(e) : -1;
    if (k >= 0 && k < LONG_KIND_COUNT) s.available[k] = 1;
  }
  // Every kind present starts ticked, so a plain OK draws them all.
  std::memcpy(s.selected, s.available, sizeof s.selected);
  if (ItemSetDialog(&s) != 3) return 0;
  // Only duplicates are looked for: the numbers the user gave stay.
  CheckAllPositionNumbers(0);
  const std::string path = std::string(app_record ? app_record->user_folder : "") + kFileName;
  if (!file_append_line(path.c_str(), text(kFirstLine).c_str(), 0)) return 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    const int type = GetObjType(e);
    if (type == 2) {
      write_member_records(e, s, path.c_str());
      continue;
    }
    if (type != 1) continue;
    const int k = long_kind(e);
    double position = 0;
    // A single element without a position is left out here, whereas a group member without one is
    // written with position 0.
    if (k < 0 || k >= LONG_KIND_COUNT || !s.selected[k] || !furn_attr_number(e, FA_Position, &position)) continue;
    ElemDesc d;
    if (ElemDescFromObject(e, &d, 1)) WriteLongDrawingRecord(static_cast<std::int32_t>(position), d, path.c_str());
    ElemDescFree(&d);
  }
  const char* current = CurProtoLibPath();
  char library[PROTO_PATH_SIZE] = "", folder[PROTO_PATH_SIZE] = "";
  // An empty current path falls back to the catalogue's own library.
  if (!LocateProtoLibrary(*current ? current : kCatalogueLibrary, library, 0) ||
      !ProtoLibPartPath(folder, library, PROTO_PART_FOLDER))
    return 0;
  // The folder is in Windows-1251 while the file search takes UTF-8; the path found is turned back
  // before it goes to the macro.
  const auto found = plat::find_data_file(plat::cp1251_to_utf8(folder), kMacroName);
  if (!found) {
    msg_show(kFileMissing, (std::string(folder) + kMacroName).c_str(), 0);
    return 0;
  }
  const std::string macro = plat::utf8_to_cp1251(*found);
  for (int i = 0; i < LONG_KIND_COUNT; ++i) {
    if (!s.selected[i]) continue;
    const std::string kind = std::to_string(i);
    // The second argument carries its own quotation marks, so the macro receives a quoted string.
    // With kinds 0 and 3 ticked there are two runs, with first arguments 0 and 3.
    const char* arguments[2] = {kind.c_str(), "\"custom.wmf\""};
    // The run's result is not examined, so one kind that fails does not keep the next from being
    // drawn.
    long_drawing_macro_run(macro.c_str(), 2, arguments);
  }
  return 3;
}

void long_drawing_data_install() { cmd_set_handler(DRAW_LONGS_COMMAND, &DrawLongsCommand); }
