/*
 * Replaces furniture objects by counterparts that an external forms library finds in the
 * catalogue. The command asks for a kind, collects the picked objects, binds the library and shows
 * its form, then replaces the objects inside one undo step. A replacement is a walk over the
 * object with callbacks from vitrina_seams, which must be set beforehand; they get a
 * VITRINA_REPLACEMENT and leave results in its collected list. Boxes are searched by size, loaded
 * from a prototype file and put through the same replacement for other kinds. The form kind,
 * catalogue folder and box answer sit in globals that later operations overwrite.
 */
#include "furniture/forms/vitrina_forms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/tobj/tobj_create.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_read.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/select/sel_prompt.h"

int vitrina_form_kind = 0;
char vitrina_catalogue_folder[VITRINA_TEXT] = "";
// Overwritten by each box search and then passed to fit_object, so a box has to be fitted before
// the next search runs.
VITRINA_BOX_RESULT vitrina_box_result{};
VITRINA_SEAMS vitrina_seams;

namespace {

constexpr std::int32_t kCmdChange = 7054;
// Fields 0 to 3 of kTxtChange are used in turn: the kind, all or one, the single object, the
// second list.
constexpr int kTxtChange = 29181, kTxtPick = 16002;
constexpr std::int32_t kOptFurniture = 28691, kOptZam = 28692, kOptMaterial = 28693, kOptAll = 28694, kOptOne = 28695,
                       kOptBox = 28697, kOptStSos = 28698, kOptParNull = 28699;

// Indexed by form kind, so the order must follow the VITRINA_ values: VITRINA_BOX is 3 and picks
// "ShowFmBox".
const char* const kShowExports[] = {"ShowFmFurniture", "ShowFmMaterial", "ShowFmZam",
                                    "ShowFmBox",       "ShowFmParNull",  "ShowFmStSos"};

std::vector<ENT_HEADER*> vf_selection() {
  std::vector<ENT_HEADER*> out;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
  return out;
}

// A text field, or the first field when the text has fewer.
const char* vf_text(int id, int field) {
  const char* t = txt_res_field(id, field);
  return t && *t ? t : txt_res_field(id, 0);
}

// The options of a prompt; the chosen id, or 0 for any other answer.
std::int32_t vf_option(const char* prompt, const std::int32_t* options) {
  req_reset();
  req_set_prompt(prompt);
  req_set_flags(REQ_F_KEYWORD);
  // The same list serves as options and as keywords, so a chosen option comes back as REQ_KEYWORD.
  // It has to end with IDLIST_END.
  req_set_option_list(options);
  req_set_keyword_list(options);
  const int r = req_run();
  return r == REQ_KEYWORD ? inp_answer.chosen_id : 0;
}

// Objects picked into the list; false when the pick did not end with any.
bool vf_pick(const char* prompt, bool one, std::vector<ENT_HEADER*>* out) {
  // The setting is shared by all prompts, so it is put back right after the pick, whatever the
  // answer was.
  const int saved = sel_prompt_state.sel_finish_after_one_setting;
  if (one) sel_prompt_state.sel_finish_after_one_setting = 1;
  const int r = sel_pick_objects_prompt(prompt);
  sel_prompt_state.sel_finish_after_one_setting = saved;
  *out = vf_selection();
  // The selection has already been copied, so the result does not depend on what unhighlighting
  // leaves in it.
  sel_unhighlight_all();
  return r == 3 && !out->empty();
}

// The catalogue's file (its first path, resolved) and its folder, with the
// final separator, in Windows-1251; without a catalogue the program folder.
void vf_catalogue_paths(std::string* folder, std::string* file) {
  // The paths are built in UTF-8 and converted only at the end. Just the file name of text3 is
  // used, its directory is dropped: folder "/data/k" with a text3 ending in "cat.dbf" gives
  // "/data/k/" and "/data/k/cat.dbf". The file stays empty without a catalogue or without a text3.
  std::string f = plat::path_with_trailing_separator(plat::program_folder()), name;
  if (catmem_catalogue && !catmem_catalogue->catalogue_folder.empty()) {
    f = plat::path_with_trailing_separator(catmem_catalogue->catalogue_folder);
    const std::string native = plat::path_to_native(plat::cp1251_to_utf8(catmem_catalogue->text3));
    if (!native.empty()) name = f + std::string(plat::path_file_name(native));
  }
  *folder = plat::utf8_to_cp1251(f);
  *file = plat::utf8_to_cp1251(name);
}

void vf_keep_folder(const std::string& folder) {
  // Trailing separators go, but a lone "/" is kept: "/data/k/" becomes "/data/k". A folder too
  // long for the buffer is cut by snprintf.
  std::string f = folder;
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  std::snprintf(vitrina_catalogue_folder, sizeof vitrina_catalogue_folder, "%s", f.c_str());
}

// The two kinds without a find export give null, which makes VitrinaReplaceObject return 0 for
// them.
const char* vf_find_export(int kind) {
  switch (kind) {
    case VITRINA_FURNITURE: return "FindFurnitureFull";
    case VITRINA_MATERIAL: return "FindMaterialFull_1";
    case VITRINA_ZAM: return "FindFasad";
    case VITRINA_BOX: return "FindBoxFull";
    default: return nullptr;
  }
}

// The object with one replaced by the next: the previous destroyed.
void vf_take(ENT_HEADER** current, ENT_HEADER* next) {
  // The replacement may hand back the same object; destroying it here would destroy the result
  // too.
  if (next == *current) return;
  obj_destroy(*current, nullptr);
  *current = next;
}

}  // namespace

VitrinaLibrary::VitrinaLibrary() {
  // Never by the system's search: only the file beside the program.
  lib_ = plat::DynLib::load_path(plat::path_with_trailing_separator(plat::program_folder()) +
                                 plat::shared_object_name("Vitrina.dll"));
}

// Pointers from symbol() die with the holder, so a find export must not be kept beyond the
// operation that bound the library.
VitrinaLibrary::~VitrinaLibrary() { lib_.close(); }

int vitrina_unit_code_is(const ENT_HEADER* object, int number) {
  if (!object) return 0;
  const std::string code = tobj_attr_text("UnitCode", object);
  // Both leading characters must be digits: "7105" reads as 71, while "7A" or a single "7" matches
  // no number. Numbers above 99 can't match.
  if (code.size() < 2 || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9') return 0;
  return (code[0] - '0') * 10 + (code[1] - '0') == number ? 1 : 0;
}

// Fills a VITRINA_REPLACEMENT, lets the walk callbacks collect into it and takes the first
// collected object as the result. Taking the old object out of the scene is left to the caller,
// who also becomes responsible for the new one.
int VitrinaReplaceObject(ENT_HEADER* object, ENT_HEADER** made, const std::vector<ENT_HEADER*>* selection, int kind,
                         const VitrinaLibrary& library, int switch_a, int switch_b) {
  // Cleared first, so each early return leaves the caller with null.
  if (made) *made = nullptr;
  const char* name = vf_find_export(kind);
  if (!object || !name || !library.loaded()) return 0;
  VITRINA_REPLACEMENT item;
  item.old_object = object;
  item.kind = kind;
  item.library = &library;
  item.find = library.symbol(name);
  // Materials need two exports, and the lack of either one ends the replacement before the walk.
  if (kind == VITRINA_MATERIAL) item.second = library.symbol("FindMaterialFull_64");
  if (!item.find || (kind == VITRINA_MATERIAL && !item.second)) return 0;
  item.switch_a = switch_a;
  item.switch_b = switch_b;
  std::string folder, file;
  vf_catalogue_paths(&folder, &file);
  // The find exports read the folder from the global buffer, so it is filled before the walk
  // starts.
  vf_keep_folder(folder);
  if (kind == VITRINA_FURNITURE && selection)
    for (ENT_HEADER* e : *selection)
      if (vitrina_unit_code_is(e, 71)) item.unit71 = 1;
  if (!vitrina_seams.walk_enter) return 0;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.pre = vitrina_seams.walk_enter;
  walk.post = vitrina_seams.walk_leave;
  // The walk record holds only the address of this local, which is valid just for the duration of
  // omod_walk_object.
  walk.user[0] = reinterpret_cast<std::intptr_t>(&item);
  const int r = omod_walk_object(object, &walk);
  if ((r != 1 && r != 3) || item.collected.empty() || !item.collected.front().object) return 0;
  ENT_HEADER* result = item.collected.front().object;
  // The transforms add up on the one result object, in list order; entries without one are passed
  // over.
  for (const VITRINA_COLLECTED& c : item.collected)
    if (c.has_transform) obj_transform_tree(result, &c.transform);
  if (made) *made = result;
  return r;
}

// Searches a box by the old one's sizes, price id and article, loads the answered file, fits the
// object and moves the old parts into it. The object returned belongs to no list, so the caller
// has to place or destroy it.
ENT_HEADER* VitrinaReplaceBox(VITRINA_REPLACEMENT* item) {
  if (!item || !item->old_object || !item->library) return nullptr;
  ENT_HEADER* box = item->old_object;
  const std::string price = tobj_attr_text("PriceID", box), x = tobj_attr_text("XUnit", box),
                    y = tobj_attr_text("YUnit", box), z = tobj_attr_text("ZUnit", box);
  if (price.empty() || x.empty() || y.empty() || z.empty()) return nullptr;
  // The article is read from the outermost owner, not from the box itself; "NO" stands in when it
  // has none.
  ENT_HEADER* top = box;
  while (top->owner) top = top->owner;
  std::string article = tobj_attr_text("Article", top);
  if (article.empty()) article = "NO";
  std::vector<ENT_HEADER*> parts;
  if (vitrina_seams.collect_box_parts) vitrina_seams.collect_box_parts(&parts, box, nullptr);
  double part_size[3] = {0, 0, 0};
  long part_price = 0;
  // Only the first part accepted by is_box_part counts. Without one the search gets zeros for the
  // part's sizes and price.
  for (ENT_HEADER* p : parts) {
    if (!vitrina_seams.is_box_part || !vitrina_seams.is_box_part(p)) continue;
    part_price = std::strtol(tobj_attr_text("PriceID", p).c_str(), nullptr, 10);
    part_size[0] = std::strtod(tobj_attr_text("XUnit", p).c_str(), nullptr);
    part_size[1] = std::strtod(tobj_attr_text("YUnit", p).c_str(), nullptr);
    part_size[2] = std::strtod(tobj_attr_text("ZUnit", p).c_str(), nullptr);
    break;
  }
  const auto find = reinterpret_cast<VitrinaFindBoxFn>(item->library->symbol("FindBoxFull"));
  char file[VITRINA_TEXT] = "";
  // The export takes the address of a text pointer, so this needs a variable of its own, and
  // article must stay unchanged during the call.
  const char* article_text = article.c_str();
  if (!find || !find(&vitrina_box_result, file, std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr),
                     std::strtod(z.c_str(), nullptr), part_size[0], part_size[1], part_size[2], &article_text,
                     static_cast<std::int32_t>(std::strtol(price.c_str(), nullptr, 10)),
                     static_cast<std::int32_t>(part_price), item->switch_a))
    return nullptr;
  // The answered file, only below the prototype folder.
  const std::string proto = app_record ? app_record->proto_folder : "";
  const auto path = proto.empty() ? std::nullopt : plat::find_data_file(proto, plat::cp1251_to_utf8(file));
  if (!path) return nullptr;
  ENT_LIST loaded;
  lst_init(&loaded);
  D_POINT box_min{}, box_max{};
  const int ok = scene_load_file(plat::utf8_to_cp1251(*path).c_str(), &box_min, &box_max, nullptr, nullptr, &loaded,
                                 nullptr, 0);
  // Exactly one object is expected. With none or several, whatever was loaded is destroyed and the
  // old box stays.
  if (!ok || loaded.count != 1) {
    obj_destroy_list(&loaded);
    return nullptr;
  }
  ENT_HEADER* made = loaded.first;
  // Detached from the local list, so that made is the sole holder from here on.
  lst_remove(&loaded, made);
  if (!vitrina_seams.fit_object || !vitrina_seams.fit_object(box, &made, &vitrina_box_result, 0, file)) {
    // fit_object gets the address of made and may have cleared it, hence the test.
    if (made) obj_destroy(made, nullptr);
    return nullptr;
  }
  // The parts move only after the last step that can fail, so a null return leaves them in the old
  // box.
  if (vitrina_seams.collect_box_parts) vitrina_seams.collect_box_parts(nullptr, made, &parts);
  // With switch_a set, as from VitrinaReplaceParts, the caller runs the other kinds itself.
  // Otherwise they follow here, each working on the result of the one before.
  if (item->switch_a) return made;
  for (const int kind : {VITRINA_FURNITURE, VITRINA_ZAM, VITRINA_MATERIAL}) {
    ENT_HEADER* next = nullptr;
    if (VitrinaReplaceObject(made, &next, nullptr, kind, *item->library, 1, 1) && next) vf_take(&made, next);
  }
  const auto material = reinterpret_cast<VitrinaFindFn>(item->library->symbol("FindMaterialFull_1"));
  if (material && vitrina_seams.apply_material_find) {
    ENT_HEADER* next = vitrina_seams.apply_material_find(item, made, material);
    if (next) vf_take(&made, next);
  }
  return made;
}

int VitrinaReplaceSelection(std::vector<ENT_HEADER*>* chosen, const std::vector<ENT_HEADER*>* second, int kind,
                            const VitrinaLibrary& library, int material_switch) {
  if (!chosen) return 0;
  const std::vector<ENT_HEADER*>* others = second && !second->empty() ? second : nullptr;
  int replaced = 0;
  // The index moves on only past an object that was not replaced, since a replaced one is erased
  // and the next slides into its place. From A, B, C with B failing, A and C go, B remains in the
  // list and the result is 2.
  for (std::size_t i = 0; i < chosen->size();) {
    ENT_HEADER* old = (*chosen)[i];
    ENT_HEADER* made = nullptr;
    // 3: the object itself was replaced without walking its members.
    const int r = VitrinaReplaceObject(old, &made, others, kind, library, 0, 0);
    if ((r != 1 && r != 3) || !made) {
      ++i;
      continue;
    }
    // A failed material step is no failure of the whole: the first counterpart is kept and still
    // goes into the scene.
    if (material_switch) {
      ENT_HEADER* next = nullptr;
      if (VitrinaReplaceObject(made, &next, nullptr, VITRINA_MATERIAL, library, 0, 0) && next) vf_take(&made, next);
    }
    if (vitrina_seams.apply_entries) vitrina_seams.apply_entries(made);
    if (vitrina_seams.number_units) vitrina_seams.number_units(made);
    chosen->erase(chosen->begin() + static_cast<std::ptrdiff_t>(i));
    // The old object is taken from the scene and noted in the undo step, not destroyed, so the
    // caller must have opened a step before.
    obj_erase(old);
    lst_remove(&scene_state.scene_objects, old);
    undo_note_removed(old);
    lst_append(&scene_state.scene_objects, made);
    undo_note_added(made);
    obj_redraw_refresh(made);
    ++replaced;
  }
  return replaced;
}

ENT_HEADER* VitrinaReplaceParts(ENT_HEADER* object, int box, int furniture, int facade, int material) {
  const VitrinaLibrary library;
  if (!library.loaded()) return nullptr;
  // Each step works on the result of the one before, and a step that fails leaves current as it
  // was. The new object is not put into the scene here, nor is any undo step opened.
  ENT_HEADER* current = object;
  bool any = false;
  const struct {
    int kind, on;
  } steps[] = {{VITRINA_BOX, box}, {VITRINA_FURNITURE, furniture}, {VITRINA_ZAM, facade}, {VITRINA_MATERIAL, material}};
  for (const auto& s : steps) {
    ENT_HEADER* next = nullptr;
    if (!s.on || !VitrinaReplaceObject(current, &next, nullptr, s.kind, library, 1, 1) || !next) continue;
    // The caller's object stays theirs; only what was made here is destroyed.
    if (current != object && next != current) obj_destroy(current, nullptr);
    current = next;
    any = true;
  }
  // When no step succeeded, current is still the caller's object and is left untouched.
  if (any) {
    if (vitrina_seams.apply_entries) vitrina_seams.apply_entries(current);
    if (vitrina_seams.number_units) vitrina_seams.number_units(current);
  }
  return current;
}

int furn_cmd_change() {
  static const std::int32_t kKinds[] = {kOptFurniture, kOptZam, kOptMaterial, kOptBox, kOptStSos, kOptParNull,
                                        IDLIST_END};
  const std::int32_t chosen_id = vf_option(vf_text(kTxtChange, 0), kKinds);
  int kind = -1;
  switch (chosen_id) {
    case kOptFurniture: kind = VITRINA_FURNITURE; break;
    case kOptZam: kind = VITRINA_ZAM; break;
    case kOptMaterial: kind = VITRINA_MATERIAL; break;
    case kOptBox: kind = VITRINA_BOX; break;
    case kOptStSos: kind = VITRINA_ST_SOS; break;
    case kOptParNull: kind = VITRINA_PAR_NULL; break;
    default: return 0;
  }
  vitrina_form_kind = kind;
  std::vector<ENT_HEADER*> chosen, second;
  // VITRINA_PAR_NULL needs no objects. VITRINA_ST_SOS skips the question of all or one and takes
  // any number of them.
  if (kind != VITRINA_PAR_NULL) {
    std::int32_t which = kOptAll;
    if (kind != VITRINA_ST_SOS) {
      static const std::int32_t kWhich[] = {kOptAll, kOptOne, IDLIST_END};
      which = vf_option(vf_text(kTxtChange, 1), kWhich);
      if (which != kOptAll && which != kOptOne) return 0;
    }
    if (which == kOptAll) {
      if (!vf_pick(vf_text(kTxtPick, 1), false, &chosen)) return 0;
    } else {
      if (!vf_pick(vf_text(kTxtChange, 2), true, &chosen)) return 0;
      if (!vf_pick(vf_text(kTxtChange, 3), false, &second)) return 0;
    }
  }
  // Bound only after the picks, so a cancelled prompt loads nothing, and held until the return
  // because the replacement calls its exports.
  const VitrinaLibrary library;
  if (!library.loaded()) return 0;
  const auto show = reinterpret_cast<VitrinaShowFn>(library.symbol(kShowExports[kind]));
  if (!show) return 0;
  std::string folder, file;
  vf_catalogue_paths(&folder, &file);
  if (kind == VITRINA_ST_SOS) {
    // This form gets a table written from the picked objects in place of the catalogue's file.
    file = folder + "STSOS.DBF";
    if (!vitrina_seams.write_unit_table || !vitrina_seams.write_unit_table(chosen, file.c_str())) return 0;
  }
  const int shown = show(folder.c_str(), file.c_str(), 1);
  // These two kinds end with the form, whatever it answered; they have no find export and replace
  // nothing.
  if (kind == VITRINA_ST_SOS || kind == VITRINA_PAR_NULL) return 3;
  if (shown == 0) return 0;
  undo_begin_step(kCmdChange);
  // An answer of 2 from the ZAM form asks for materials as well; with 1 only the ZAM replacement
  // runs.
  const int replaced =
      VitrinaReplaceSelection(&chosen, &second, kind, library, kind == VITRINA_ZAM && shown == 2 ? 1 : 0);
  // If no object could be replaced, the step is cancelled so that no empty one stays behind. The
  // command still reports 3.
  if (replaced > 0)
    undo_commit_step();
  else
    undo_cancel_step();
  return 3;
}
