/*
 * Turns panels, profiles and prototype objects into rows of library, prototype, parameter and
 * value, in two table forms. for_each_object walks the scene or the selection, position_info picks
 * the objects that count, object_params collects their values and param_id turns names into ids
 * through the standard library's parameter table. ProtoOpenStdTables must therefore succeed before
 * either of those two is called, and one opening serves a whole run. One form first gathers
 * instances and joins equal ones, the other writes each object as it is met; a table that fails
 * while being written is deleted by finish_table.
 */
#include "furniture/elements/proto_tables.h"

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/position_numbers.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/elements/proto_build.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/room/placement/place_hints.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

constexpr int kTextTables = 29460, kFieldPrompt = 3, kFieldMissing = 4;
constexpr int kMsgPlain = 13001, kMsgWritten = 12560;
constexpr std::uint32_t kPromptFlags = 8288;
constexpr double kSixPi = 18.84955592153876;

// In the order of ProtoStdTables::ids.
const char* const kStdNames[4] = {"Панель универсальная", "Панель универсальная гнутая", "Профиль",
                                  "Профиль по дуге"};
enum : int { STD_FLAT = 0, STD_BENT = 1, STD_STRAIGHT = 2, STD_ARC = 3 };

// The literals are Windows-1251 already, as the filter compares.
std::string std_filter(int k) { return std::string("PROTONAME==\"") + kStdNames[k] + "\""; }

std::string table_beside(const std::string& catalogue, const char* extension) {
  const std::string native = plat::cp1251_to_utf8(catalogue);
  const std::string folder = plat::path_folder(native);
  const std::string name = plat::path_without_extension(plat::path_file_name(native)) + extension;
  // The lookup ignores letter case and needs UTF-8, while the result goes back as Windows-1251.
  // When nothing is found the expected name is returned, and callers test whether it exists.
  const auto found = plat::find_file_nocase(folder.empty() ? "." : folder, name);
  return plat::utf8_to_cp1251(found ? *found : (folder.empty() ? name : (std::filesystem::path(folder) / name).string()));
}

bool file_there(const std::string& path) { return file_exists(path.c_str(), 0) != 0; }

void remove_file(const char* path) {
  std::error_code ec;
  std::filesystem::remove(plat::cp1251_to_utf8(path), ec);
}

// The standard prototypes' ids from the ".ptt" table; a missing one is named.
bool find_std_ids(const std::string& ptt, std::int32_t ids[4]) {
  RCD h{};
  if (!file_there(ptt)) return false;
  if (!rcd_open(&h, nullptr, ptt.c_str(), nullptr, 1)) {
    rcd_put_message(&h);
    return false;
  }
  std::int16_t field = 0;
  bool ok = rcd_field_index(&h, "PROTOID", &field) != 0;
  for (int k = 0; ok && k < 4; ++k) {
    const std::string filter = std_filter(k);
    if (!rcd_find(&h, filter.c_str())) {
      ok = false;
    } else if (rcd_not_found(&h)) {
      char text[512];
      std::snprintf(text, sizeof text, txt_res_field(kTextTables, kFieldMissing), filter.c_str());
      msg_show(kMsgPlain, text, 0);
      rcd_close(&h);
      return false;
    } else {
      double id = 0;
      ok = rcd_get(&h, field, &id, 0) != 0;
      ids[k] = static_cast<std::int32_t>(id);
    }
  }
  if (!ok) rcd_put_message(&h);
  rcd_close(&h);
  return ok;
}

int open_std(ProtoStdTables* t) {
  const std::string catalogue = CuttingCatalogueText(3);
  if (catalogue.empty()) return PROTO_STD_NO_CATALOGUE;
  const std::string ptp = table_beside(catalogue, ".ptp");
  if (!file_there(ptp)) return PROTO_STD_NO_PTP;
  if (!rcd_open(&t->ptp, nullptr, ptp.c_str(), nullptr, 1)) {
    rcd_put_message(&t->ptp);
    return PROTO_STD_PTP_FAILS;
  }
  // Set as soon as the table opens, so that the destructor closes it even when a later step here
  // fails.
  t->open = true;
  if (rcd_count(&t->ptp) == 0) return PROTO_STD_PTP_EMPTY;
  if (!find_std_ids(table_beside(catalogue, ".ptt"), t->ids)) return PROTO_STD_PTT_FAILS;
  const std::string stem = plat::path_without_extension(plat::path_file_name(plat::cp1251_to_utf8(catalogue)));
  // Cut after the change to Windows-1251, where each character is one byte, so that a Cyrillic
  // letter is not split; at most PROTO_LIBNAME_SIZE - 1 are left.
  t->library = plat::utf8_to_cp1251(stem).substr(0, PROTO_LIBNAME_SIZE - 1);
  return PROTO_STD_OK;
}

// Where an object stands in the position lists: 1 when it qualifies.
bool position_info(const ENT_HEADER* o, int with_articles, std::int16_t* position, std::int32_t* top) {
  double type = -1, number = 0, place = 0;
  if (!elem_attr_get_number(o, "ObjType", &type) || type != 0) return false;
  if (!elem_attr_get_number(o, "Position", &number)) return false;
  if (!with_articles && elem_attr_present(o, "Article")) return false;
  *position = static_cast<std::int16_t>(number);
  *top = elem_attr_get_number(o, "PlaceType", &place) && place == 1 ? 1 : 0;
  return true;
}

// A parameter by name, or by id for a prototype object (name null).
struct Named {
  const char* name;
  double value;
  std::int32_t id = 0;
};

std::int32_t outline_int(const PanelDesc& d, int offset) {
  std::int32_t v = 0;
  // Copied as bytes, since the offset into the raw outline need not be aligned for an int32;
  // offset + 4 must stay inside it.
  std::memcpy(&v, d.outline.data() + offset, sizeof v);
  return v;
}

void panel_tail(const PanelDesc& d, std::vector<Named>* out) {
  for (const char* n : {"Fit_E", "Fit_D", "Fit_B", "Fit_C"}) out->push_back({n, 0});
  const char* types[4] = {"Type1", "Type2", "Type3", "Type4"};
  // The four blocks lie 36 bytes apart, each with its type first and two values 4 and 12 bytes
  // further on: the second type is at 80 + 36 = 116 and its values at 120 and 128.
  const int type_at[4] = {80, 116, 152, 188};
  for (int k = 0; k < 4; ++k) {
    const std::int32_t type = outline_int(d, type_at[k]);
    // A type above 5 is given as 0; 5 itself passes.
    out->push_back({types[k], static_cast<double>(type > 5 ? 0 : type)});
  }
  const char* pars[8] = {"Par1", "Par2", "Par3", "Par4", "Par5", "Par6", "Par7", "Par8"};
  const int par_at[8] = {84, 92, 120, 128, 156, 164, 192, 200};
  for (int k = 0; k < 8; ++k) out->push_back({pars[k], panel_outline_get(&d, par_at[k])});
  const char* ff[4] = {"Ff_b", "Ff_c", "Ff_d", "Ff_e"};
  const int ff_at[4] = {248, 232, 224, 240};
  for (int k = 0; k < 4; ++k) out->push_back({ff[k], panel_outline_get(&d, ff_at[k])});
  for (const char* n : {"Fd_1", "Fd_2", "Fd_3", "Fd_4"}) out->push_back({n, 0});
  out->push_back({"HDSP", d.thickness});
}

void panel_material(const PanelDesc& d, std::vector<Named>* out) {
  out->push_back({"PrMater", static_cast<double>(d.material)});
  const char* p[4] = {"P_E", "P_D", "P_B", "P_C"};
  const int at[4] = {272, 256, 280, 264};
  for (int k = 0; k < 4; ++k) out->push_back({p[k], panel_outline_get(&d, at[k])});
  // The direction loses its fraction first, so 90.4 counts as 90 and gives 2; another angle gives
  // 1.
  out->push_back({"Nshp", static_cast<int>(d.direction) == 90 ? 2.0 : 1.0});
}

// The parameters of a panel: 0 for a shape kind without them, else the
// standard prototype's index. The POutTbl form gives every side its colour row.
int panel_params(ENT_HEADER* o, bool out_form, std::vector<Named>* out) {
  PanelDesc d;
  if (!PanelDescFromObject(o, &d, 1) && !PanelDescReadBlob61(o, &d, 1)) return -1;
  if (d.shape == PANEL_BENT_ARC || d.shape == PANEL_BENT_RUNS) {
    const double w = d.width();
    // These sizes are worked from the width alone, not from the panel's real curve: a width of 600
    // gives x and y of 200 and R of 600 / 18.85, about 31.83.
    out->insert(out->end(), {{"x", w / 3}, {"y", w / 3}, {"z", d.height()}, {"R", w / kSixPi},
                             {"Orient", d.shape == PANEL_BENT_ARC ? 2.0 : 1.0}, {"Angle", 90}});
    panel_material(d, out);
    out->insert(out->end(), {{"Face_col", static_cast<double>(d.band.band_colour)},
                             {"BAND_E", static_cast<double>(d.band.band_id)}, {"BAND_D", 0}, {"BAND_B", 0},
                             {"BAND_C", 0}});
    panel_tail(d, out);
    return STD_BENT;
  }
  if (d.shape < PANEL_FREE || d.shape > PANEL_FOUR_POINTS) return -1;
  out->insert(out->end(), {{"x", d.width()}, {"y", d.height()}, {"Type_pan", static_cast<double>(d.material_source)}});
  panel_material(d, out);
  // In the order of the band names below, E, D, B, C, so the two arrays must change together.
  const std::int32_t sides[4] = {5, 1, 7, 3};
  const char* bands[4] = {"BAND_E", "BAND_D", "BAND_B", "BAND_C"};
  std::int32_t id[4] = {}, colour[4] = {};
  for (int k = 0; k < 4; ++k) {
    std::int32_t flags = 0;
    double length = 0;
    panel_edge_info(&d, d.section.base_item, sides[k], &id[k], &colour[k], &flags, &length);
  }
  if (!out_form) out->push_back({"Face_col", static_cast<double>(colour[0])});
  for (int k = 0; k < 4; ++k) {
    // In this form a colour row stands before the band it belongs to: colours 3, 0, 5, 0 give 3
    // before BAND_E and 5 before BAND_B. The first side's row is written even when its colour is
    // 0.
    if (out_form && (k == 0 || colour[k] != 0)) out->push_back({"Face_col", static_cast<double>(colour[k])});
    out->push_back({bands[k], static_cast<double>(id[k])});
  }
  panel_tail(d, out);
  return STD_FLAT;
}

int profile_params(const ENT_HEADER* o, std::vector<Named>* out) {
  ProfileDesc d;
  if (!ObjBlob62Read(o, &d)) return -1;
  const double angle = d.section_angle / std::numbers::pi * 180;
  if (d.path_kind == 0) {
    out->insert(out->end(), {{"CLengthX", d.trim_start + d.developed + d.trim_end}, {"P_1", d.trim_start},
                             {"P_2", d.trim_end}, {"Angle", angle}, {"Sd_X", d.section_offset[0]},
                             {"Sd_Y", d.section_offset[1]}, {"SymX", static_cast<double>(d.mirror_x)},
                             {"SymY", static_cast<double>(d.mirror_y)}, {"PrProf", static_cast<double>(d.material)},
                             {"Ang1", 0}, {"Ang2", 0}, {"Ang3", 0}, {"Ang4", 0},
                             {"Color", static_cast<double>(d.colour)}});
    return STD_STRAIGHT;
  }
  if (d.path_kind < 1 || d.path_kind > 3) return -1;
  out->insert(out->end(), {{"Radius", 100}, {"An1", d.trim_start}, {"An2", d.trim_end}, {"Angle", angle},
                           {"PrProf", static_cast<double>(d.material)}, {"Color", static_cast<double>(d.colour)}});
  return STD_ARC;
}

// What an object gives: its library name, prototype id and parameters (names
// still to be looked up for standard prototypes). false when it gives nothing.
bool object_params(ENT_HEADER* o, const ProtoStdTables& t, bool out_form, std::string* library, std::int32_t* id,
                   std::vector<Named>* out) {
  int standard = -1;
  if (IsObjBlob61(o)) standard = panel_params(o, out_form, out);
  else if (IsObjBlob62(o)) standard = profile_params(o, out);
  else {
    const std::string text = ProtoInfoOf(o);
    std::string file;
    std::vector<std::pair<std::int32_t, double>> pairs;
    if (text.empty() || !ProtoInfoItems(text, &file, id) || !ProtoInfoPairs(text, &pairs)) return false;
    // The last four characters are taken as the extension, so a name needs at least one before
    // them: "k.ptl" gives "k". The upper bound leaves at most PROTO_LIBNAME_SIZE - 1 characters.
    if (file.size() < 5 || file.size() > PROTO_LIBNAME_SIZE - 1 + 4) return false;
    *library = file.substr(0, file.size() - 4);
    // A prototype object already carries its parameter ids, so its pairs go in without a name and
    // need no lookup.
    for (const auto& [pid, value] : pairs) out->push_back({nullptr, value, pid});
    return true;
  }
  if (standard < 0) return false;
  *library = t.library;
  *id = t.ids[standard];
  return true;
}

std::int32_t param_id(const Named& n, ProtoStdTables* t, std::int32_t proto_id) {
  return n.name ? ProtoParamId(n.name, &t->ptp, proto_id) : n.id;
}

void for_each_object(int all_objects, const auto& visit) {
  // An object has a separate link for each chain: 0 is the scene, 1 the selection. The next link
  // is read after the visit, so a visit must leave the object in its list.
  const int slot = all_objects ? 0 : 1;
  ENT_HEADER* first = all_objects ? scene_state.scene_objects.first : scene_state.scene_selection.first;
  for (ENT_HEADER* e = first; e; e = e->links[slot].next)
    if (!visit(e)) return;
}

// Order does not matter, but values must be exactly equal. The size test is needed because the
// search alone would accept extra pairs in the second list.
bool same_pairs(const ProtoInstance& a, const ProtoPairList& pairs) {
  if (a.pairs.size() != pairs.size()) return false;
  for (const ProtoPair& p : a.pairs) {
    bool present = false;
    for (const ProtoPair& q : pairs) present = present || (q.id == p.id && q.value == p.value);
    if (!present) return false;
  }
  return true;
}

RCD_FIELD field(const char* name, char type, int width, int decimals) {
  RCD_FIELD f{};
  std::snprintf(f.name, sizeof f.name, "%s", name);
  f.type = type;
  f.width = static_cast<std::uint8_t>(width);
  f.decimals = static_cast<std::uint8_t>(decimals);
  return f;
}

bool create_table(RCD* h, const char* path, const std::vector<RCD_FIELD>& fields) {
  if (rcd_create(h, nullptr, path, fields.data(), static_cast<int>(fields.size()))) return true;
  rcd_put_message(h);
  rcd_close(h);
  remove_file(path);
  return false;
}

// Closes a written table; one that failed is reported and deleted.
int finish_table(RCD* h, const char* path, bool ok) {
  // The write error is shown before the close, which works on the same handle. A close that fails
  // counts as a failed write, so the file goes as well.
  if (!ok) rcd_put_message(h);
  const int closed = rcd_close(h);
  if (ok && !closed) rcd_put_message(h);
  if (ok && closed) return 1;
  remove_file(path);
  return 0;
}

bool write_dns_row(RCD* h, const ProtoInstance& item, const ProtoPair* pair) {
  const double object = item.object_id, proto = item.proto_id, position = item.position, top = item.top;
  bool ok = rcd_blank(h) && rcd_put_by_name(h, "ObjID", &object) && rcd_put_by_name(h, "LibName", item.library.c_str()) &&
            rcd_put_by_name(h, "ProtoID", &proto) && rcd_put_by_name(h, "Position", &position) &&
            rcd_put_by_name(h, "Top", &top);
  if (ok && pair) {
    const double id = pair->id;
    ok = rcd_put_by_name(h, "ParID", &id) && rcd_put_by_name(h, "ParValue", &pair->value);
  }
  return ok && rcd_update(h);
}

}  // namespace

ProtoStdTables::~ProtoStdTables() {
  // Goes by open and not by state, since state can hold a failure while the table is open.
  if (open) rcd_close(&ptp);
}

int ProtoOpenStdTables(ProtoStdTables* tables) {
  // Below 0 means not tried yet. A failure is kept too, so it is reported once and not again for
  // each object.
  if (tables->state < 0) tables->state = open_std(tables);
  return tables->state;
}

std::int32_t ProtoParamId(const char* name, RCD* ptp, std::int32_t proto_id) {
  char filter[160];
  std::snprintf(filter, sizeof filter, "(PROTOID==%d)&&(PARNAME==\"%s\")", static_cast<int>(proto_id), name);
  std::int16_t field = 0;
  // Not found, a failed search and a missing field all give 0, so 0 cannot serve as a real
  // parameter id.
  if (!rcd_find(ptp, filter) || rcd_not_found(ptp) || !rcd_field_index(ptp, "PARID", &field)) return 0;
  double id = 0;
  return rcd_get(ptp, field, &id, 0) ? static_cast<std::int32_t>(id) : 0;
}

int CollectProtoInstance(ProtoPairList* buffer, ENT_HEADER* object, ProtoInstances* items, int with_articles) {
  const int state = ProtoOpenStdTables(&items->tables);
  // The result steers the walk: 0 ends it, 1 goes on to the next object. No catalogue or no
  // parameter table ends it at once; the other failures let it run on with nothing gathered.
  if (state == PROTO_STD_NO_CATALOGUE || state == PROTO_STD_NO_PTP) return 0;
  if (state != PROTO_STD_OK) return 1;
  ProtoInstance item;
  if (!position_info(object, with_articles, &item.position, &item.top)) return 1;
  std::vector<Named> named;
  if (!object_params(object, items->tables, false, &item.library, &item.proto_id, &named)) return 1;
  buffer->clear();
  for (const Named& n : named) {
    const std::int32_t id = param_id(n, &items->tables, item.proto_id);
    // The first parameter without an id ends the list, so the order in which the names were added
    // decides what is kept: with the third name unknown only two pairs stay.
    if (id == 0) break;
    buffer->push_back({id, n.value});
  }
  for (const ProtoInstance& earlier : items->items) {
    // Shared items hold no pairs of their own, so only the first of each kind is compared.
    if (earlier.shared || text_cmp_nocase(earlier.library.c_str(), item.library.c_str()) != 0 ||
        earlier.proto_id != item.proto_id || !same_pairs(earlier, *buffer))
      continue;
    item.object_id = earlier.object_id;
    item.shared = true;
    break;
  }
  if (!item.shared) {
    // The id is the item's place in the list: for A, B, A again and C the ids are 0, 1, 0, 3, as
    // the shared one takes a place too.
    item.object_id = static_cast<std::int32_t>(items->items.size());
    item.pairs = *buffer;
  }
  items->items.push_back(std::move(item));
  return 1;
}

void FreeProtoInstances(ProtoInstances* items) {
  items->items.clear();
  items->items.shrink_to_fit();
}

int WriteProtoInstanceTable(int all_objects, int with_articles, const char* path) {
  ProtoInstances items;
  ProtoPairList buffer;
  for_each_object(all_objects, [&](ENT_HEADER* e) { return CollectProtoInstance(&buffer, e, &items, with_articles) != 0; });
  // With nothing gathered the call succeeds and writes no file.
  if (items.items.empty()) return 1;
  RCD h{};
  if (!create_table(&h, path,
                    {field("ObjID", 'N', 10, 0), field("LibName", 'C', 10, 0), field("ProtoID", 'N', 10, 0),
                     field("Position", 'N', 5, 0), field("Top", 'L', 1, 0), field("ParID", 'N', 10, 0),
                     field("ParValue", 'N', 10, 3)}))
    return 0;
  bool ok = true;
  for (const ProtoInstance& item : items.items) {
    // A shared item has no pairs and gets one row without a parameter; its ObjID leads to the rows
    // that carry them. An item of 3 pairs gets 3 rows with one ObjID.
    if (item.pairs.empty()) ok = write_dns_row(&h, item, nullptr);
    for (std::size_t i = 0; ok && i < item.pairs.size(); ++i) ok = write_dns_row(&h, item, &item.pairs[i]);
    if (!ok) break;
  }
  FreeProtoInstances(&items);
  return finish_table(&h, path, ok);
}

int WritePOutRow(const ProtoOutRow& row, RCD* table) {
  const double proto = row.proto_id, id = row.param_id;
  return rcd_blank(table) && rcd_put_by_name(table, "NPOR", &row.npor) &&
         rcd_put_by_name(table, "LibName", row.library.c_str()) && rcd_put_by_name(table, "ProtoID", &proto) &&
         rcd_put_by_name(table, "ParID", &id) && rcd_put_by_name(table, "ParValue", &row.value) && rcd_update(table);
}

int WritePOutTbl(const char* path, int with_articles, int all_objects) {
  RCD h{};
  if (!create_table(&h, path,
                    {field("NPOR", 'N', 10, 0), field("LibName", 'C', 10, 0), field("ProtoID", 'N', 10, 0),
                     field("ParID", 'N', 10, 0), field("ParValue", 'N', 10, 3)}))
    return 0;
  ProtoStdTables tables;
  const int state = ProtoOpenStdTables(&tables);
  // The table was created before this point, so no catalogue or an empty parameter table still
  // leaves a file, with its fields and no rows.
  if (state == PROTO_STD_NO_CATALOGUE || state == PROTO_STD_PTP_EMPTY) return finish_table(&h, path, true);
  if (state != PROTO_STD_OK) {
    rcd_close(&h);
    remove_file(path);
    return 0;
  }
  bool ok = true;
  for_each_object(all_objects, [&](ENT_HEADER* e) {
    std::int16_t position = 0;
    std::int32_t top = 0;
    if (!position_info(e, with_articles, &position, &top)) return true;
    ProtoOutRow row;
    double unit = 0;
    if (elem_attr_get_number(e, "NUnit", &unit)) row.npor = unit;
    std::vector<Named> named;
    std::int32_t proto_id = 0;
    if (!object_params(e, tables, true, &row.library, &proto_id, &named)) return true;
    // The first row goes out before the prototype and parameter ids are set, so each object opens
    // with a row for its number and library name. If that row fails, the loop below does not run
    // and the walk ends.
    ok = WritePOutRow(row, &h) != 0;
    row.proto_id = proto_id;
    for (std::size_t i = 0; ok && i < named.size(); ++i) {
      // Unlike in the instance list, a name without an id does not end the object: its row is
      // written with 0.
      row.param_id = param_id(named[i], &tables, proto_id);
      row.value = named[i].value;
      ok = WritePOutRow(row, &h) != 0;
    }
    return ok;
  });
  return finish_table(&h, path, ok);
}

int CmdPOutTbl() {
  std::string name = "POutTbl";
  const int answer = req_ask(nullptr, nullptr, txt_res_field(kTextTables, kFieldPrompt), kPromptFlags);
  if (answer == REQ_STRING) {
    const std::string typed = plat::cp1251_to_utf8(req_answer_text());
    // Only the name is kept: "out/rep.txt" gives "rep", as the folder is the catalogue's and the
    // extension is fixed below. An empty answer keeps "POutTbl".
    name = plat::utf8_to_cp1251(plat::path_without_extension(plat::path_file_name(typed)));
  } else if (answer != REQ_EMPTY) {
    return answer;
  }
  const std::string catalogue = plat::cp1251_to_utf8(CuttingCatalogueText(3));
  const std::string folder = plat::path_folder(catalogue);
  const std::string path =
      plat::utf8_to_cp1251(folder.empty() ? std::string() : (std::filesystem::path(folder) / "").string()) + name + ".dbf";
  EnsureUniqueUnicIDs(nullptr);
  RenumberUnitsForExport();
  // A failed check ends the command before a file is created.
  if (!CheckAllPositionNumbers(1)) return 0;
  if (!WritePOutTbl(path.c_str(), 1, 1)) return 0;
  msg_show(kMsgWritten, path.c_str(), 0);
  return 3;
}

void proto_tables_install() { cmd_set_handler(PROTO_TABLES_COMMAND, &CmdPOutTbl); }
