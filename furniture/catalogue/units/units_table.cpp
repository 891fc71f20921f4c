/*
 * Completes the dBase table of the scene's units and puts product codes on the scene's objects.
 * FillUnitsTableAt appends the catalogue parts of placed sets, numbered after the highest NUnit in
 * the table. LinkUnitsTable then runs one UnitsLink, whose three stages mark parent rows, find
 * each row's top unit and write the sizes of long elements. Both work on an existing table through
 * UnitsFolder, which holds one connection and one shared recordset. Linking belongs after filling,
 * since rows appended later would have no links.
 */
#include "furniture/catalogue/units/units_table.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/binding/dbcheck.h"
#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/objects/dbhelp.h"
#include "core/text/resfield.h"
#include "dabrix/dabrix_flat.h"
#include "furniture/catalogue/room_info/room_info.h"
#include "furniture/model/artexport.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/model/seams.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/options/options_db.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/tobj/tobj_support.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"

namespace {

constexpr int kUnitsMsgFillFailed = 29457, kUnitsTextTimes = 29459, kUnitsTextAttrFailed = 5933, kUnitsCaptionProductCode = 29461;
constexpr int kUnitsMsgNoFile = 5302, kUnitsMsgNoConnection = 5834, kUnitsTextCycle = 37750, kUnitsTextNoTable = 37751;

// Components of a placed set, as the catalogue lists them for its article.
constexpr const char* kUnitsPartsQuery =
    "SELECT TDetali.Name, TDetali.Artikul, TDetali.IDK, TKonstr.V, TKonstr.S, TKonstr.G, TKonstr.Priz, "
    "TKonstr.Kolvo, TKonstr.UnitID, TKonstr.Prim, TKonstr.ObjType FROM ((TKonstr INNER JOIN TDetali ON "
    "TKonstr.IDname = TDetali.IDname) INNER JOIN TUnits ON TKonstr.UnitID = TUnits.UnitsID) INNER JOIN TArticles "
    "ON TKonstr.ArticleCode = TArticles.ArticleCode WHERE TKonstr.SetCode = ? AND TArticles.ArticleName = ?";

void ut_say(const std::string& text, int mode) { msg_show(TXT_ID_BARE, text.c_str(), mode); }

// The time since it was made, as item `item` of text 29459 formats it.
class UnitsElapsed {
 public:
  // The chosen item must take two long long values, seconds and then the rest in milliseconds:
  // 2345 ms passes 2 and 345.
  std::string text(int item) const {
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
    return plat::c_format(txt_res_field(kUnitsTextTimes, item), ms / 1000, ms % 1000);
  }

 private:
  // Timing starts when the object is made, so callers create it before the work they measure.
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// The folder (with its separator) and the table of a dBase file's path.
struct UnitsTablePath {
  std::string folder, table;
  // The folder is split off first, so a dot in a folder name does no harm. "C:/Room/Custom.dbf"
  // gives "C:/Room/" and "Custom"; a bare file name gives an empty folder. Only the last extension
  // is cut.
  explicit UnitsTablePath(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    folder = at == std::string::npos ? std::string() : path.substr(0, at + 1);
    table = at == std::string::npos ? path : path.substr(at + 1);
    if (const std::size_t dot = table.find_last_of('.'); dot != std::string::npos) table.resize(dot);
  }
};

// The whole part of a number attribute, or of a text one that reads as a number.
bool ut_attr_whole(const ENT_HEADER* object, const char* name, std::int32_t* out) {
  // The fraction is dropped, not rounded: 12.9 gives 12. A text needs only to begin with a number,
  // so "15a" gives 15 while "a15" fails. On failure *out is left alone, and callers rely on this
  // by setting their default beforehand.
  double v = 0;
  if (!elem_attr_get_number(object, name, &v)) {
    std::string text;
    if (!elem_attr_get_text(object, name, &text)) return false;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
  }
  // Converting a NaN, an infinity or a value outside the 32-bit range to int is undefined, so they
  // are refused here, as is 2147483647 itself.
  if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

std::string ut_cut(std::string text, std::size_t limit) {
  // The limit counts bytes, not characters.
  if (text.size() > limit) text.resize(limit);
  return text;
}

// A number field, or null when it holds none.
DB_VALUE ut_number_or_null(CADORecordset* rs, const char* name, bool* ok) {
  // NaN stands for a blank field, which keeps it apart from a stored 0. *ok is only ever cleared
  // here, so an earlier failure is not lost.
  double v = 0;
  if (!rs_get_double_or(rs, name, &v, std::nan(""))) *ok = false;
  return std::isnan(v) ? DB_VALUE(nullptr) : DB_VALUE(v);
}

// The scope's database of a call: the units table's folder as a database of
// dBase tables, with the recordset its queries use.
class UnitsFolder {
 public:
  bool open(const std::string& folder) {
    // False here covers missing factories, objects that could not be made and a refused
    // connection. In the last case connection() still holds the text that was tried, for the
    // failure message.
    if (!dbb.NewADO_Database || !dbb.NewADO_Recordset) return false;
    db_.reset(dbb.NewADO_Database());
    rs_.reset(dbb.NewADO_Recordset());
    if (!db_ || !rs_) return false;
    rs_->SetCursorLocation(2);
    rs_->SetCursorType(0);
    // Each text read on its own: the loader hands out one buffer.
    connection_ = txt_load(13707);
    connection_ += dabrix_quoted(dbb.VDB_QuoteValue, folder).value_or(folder);
    connection_ += txt_load(13708);
    return db_->Open(connection_.c_str(), "", "") != 0;
  }
  CADODataBase* db() { return db_.get(); }
  CADORecordset* rs() { return rs_.get(); }
  const std::string& connection() const { return connection_; }
  // One number of a one-row query; false when it has no row or no number.
  bool number(const std::string& sql, const char* field, double* out, const std::vector<DB_VALUE>& values = {}) {
    // The shared recordset is closed whether or not the read worked, so the next query can use it.
    // A caller must not have its own rows open on rs() when it calls this.
    const bool ok = db_open_rows(rs(), db(), sql.c_str(), values) && !rs()->IsEOF() &&
                    rs_get_double_or_zero(rs(), field, out);
    rs()->Close();
    return ok;
  }

 private:
  // The recordset is declared after the database, so it is destroyed before the connection it was
  // opened on.
  plat::Owned<CADODataBase> db_;
  plat::Owned<CADORecordset> rs_;
  std::string connection_;
};

// Both public steps treat a false answer as nothing to do and return 1, without a message.
bool ut_engine_ready() { return tobj_state && tobj_state->db && furn_options_db(); }

// The rows of one placed set appended after *running.
bool ut_append_set_parts(UnitsFolder* f, const std::string& insert, CADORecordset* parts, const ENT_HEADER* object,
                      std::int32_t* running) {
  // parent stays 0 when NUnit does not read as a number; the parts then carry ULayers 0 and count
  // as top rows when the table is linked.
  std::int32_t set_code = 0, parent = 0;
  if (!ut_attr_whole(object, "CatID", &set_code)) set_code = 0;
  std::string article;
  elem_attr_get_text(object, "Article", &article);
  ut_attr_whole(object, "NUnit", &parent);
  // The parts are read from the engine's own database, while the rows below go into the units
  // folder through f.
  if (!db_open_rows(parts, tobj_state->db, kUnitsPartsQuery, {set_code, article.c_str()})) return false;
  bool ok = true;
  // An empty result never reaches MoveFirst. The loop stops at the end of the rows, at a failed
  // move or at the first failed read or insert; only the last makes the result false.
  for (bool on = !parts->IsEOF() && parts->MoveFirst(); ok && on && !parts->IsEOF(); on = parts->MoveNext()) {
    std::int32_t code = 0, unit = 0, group = 0;
    double g = 0, s = 0, v = 0, count = 0;
    ok = rs_get_int_or_zero(parts, "IDK", &code) && rs_get_int_or_zero(parts, "UnitID", &unit) &&
         rs_get_int_or_zero(parts, "Priz", &group) && rs_get_double_or_zero(parts, "G", &g) &&
         rs_get_double_or_zero(parts, "S", &s) && rs_get_double_or_zero(parts, "V", &v) &&
         rs_get_double_or_zero(parts, "Kolvo", &count);
    const DB_VALUE kind = ut_number_or_null(parts, "ObjType", &ok);
    if (!ok) break;
    const std::string artikul = ut_cut(rs_field_text(parts, "Artikul"), 255);
    const std::string name = ut_cut(rs_field_text(parts, "Name"), 150);
    const std::string remark = ut_cut(rs_field_text(parts, "Prim"), 255);
    // Raised before the insert, and shared by all sets of the run. With 40 as the highest number,
    // a first set of three parts gets 41 to 43 and the next set starts at 44.
    ++*running;
    // The values follow the column order of the INSERT text in ut_fill_rows, and the two must
    // change together. The set's own NUnit goes into ULayers, which makes the set the parent of
    // its parts; G, S and V land in XUnit, YUnit and ZUnit.
    ok = db_execute(f->db(), insert.c_str(),
                    {artikul.c_str(), code, name.c_str(), *running, parent, g, s, v, count, unit, remark.c_str(),
                     group, kind}) != 0;
  }
  // Closed after each set because ut_fill_rows hands the same recordset to the next one.
  parts->Close();
  return ok;
}

bool ut_fill_rows(UnitsFolder* f, const std::string& table, int scope) {
  double largest = 0;
  // Read before the first insert, so the new numbers start above every number already in the
  // table.
  if (!f->number("SELECT Max(NUnit) AS MaxNUnit FROM " + table, "MaxNUnit", &largest)) return false;
  std::int32_t running = static_cast<std::int32_t>(largest);
  const std::string insert = "INSERT INTO " + table +
                             " (Article, UnitCode, ElemName, NUnit, ULayers, XUnit, YUnit, ZUnit, Kolvo, UnitID, Prim, "
                             "GroupID, ObjType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  plat::Owned<CADORecordset> parts(dbb.NewADO_Recordset());
  if (!parts) return false;
  const ElemAttrNames names;
  for (ENT_HEADER* object : units_scope(scope)) {
    // Objects without all of these attributes are passed over and do not count as a failure.
    if (!HasAttrOrSmallValue("ObjType", "UnitCode", object) || !elem_attr_present(object, "CatID") ||
        !elem_attr_present(object, "Article") || !elem_attr_present(object, "NUnit"))
      continue;
    if (!ut_append_set_parts(f, insert, parts.get(), object, &running)) return false;
  }
  return true;
}

// One run of LinkUnitsTable: the stage it reached and the last field check,
// which its failure messages name.
class UnitsLink {
 public:
  // where_ is built from path_, not from the moved-from argument. This works because path_ is
  // declared first and so is initialised first.
  explicit UnitsLink(std::string path) : path_(std::move(path)), where_(path_) {}

  bool run(int scope) {
    // A failure here leaves stage_ at 0, which report() shows as a connection failure. After that
    // the stages run in order and the first false ends the run.
    table_ = db_name(where_.table);
    if (table_.empty() || !f_.open(where_.folder)) return false;
    return link_nodes() && link_tops() && write_longs(scope);
  }

  void report() const {
    // One row per stage, in the order of the names that stage passes to fields(). A change to one
    // list has to be made in the other.
    static const char* const kNames[][6] = {{"Uzel", "ULayers", "NUnit"},
                                           {"UpUnit", "ULayers", "NUnit"},
                                           {"ElemName", "PriceID", "XUnit", "YUnit", "ZUnit", "UnicID"}};
    // A check result above 1 points at a column, counted from 2: in stage 2 a result of 3 picks
    // index 1, "ULayers". The result -1 selects the message that names the file.
    if (check_ > 1 && stage_ >= 1) ut_say(plat::c_format(txt_res_field(kUnitsTextTimes, 1), "Custom.Dst", kNames[stage_ - 1][check_ - 2]), 0);
    else if (check_ == -1) msg_show(kUnitsMsgNoFile, path_.c_str(), 0);
    if (cycle_) ut_say(plat::c_format(txt_load(kUnitsTextCycle), path_.c_str()), 0);
    static const char* const kStageFields[] = {"Uzel", "UpUnit", "PriceID, XUnit, YUnit и ZUnit"};
    // Stage 0 has no entry in kStageFields, so it is handled before the index stage_ - 1 is used.
    if (stage_ == 0) msg_show(kUnitsMsgNoConnection, f_.connection().c_str(), 0);
    else ut_say(plat::c_format(txt_res_field(kUnitsTextTimes, 0), kStageFields[stage_ - 1]), 0);
  }

 private:
  bool exec(const std::string& sql, const std::vector<DB_VALUE>& values = {}) {
    return db_execute(f_.db(), sql.c_str(), values) != 0;
  }
  bool fields(std::initializer_list<const char*> names) {
    const std::vector<const char*> list(names);
    // The result is kept for report(), and a later stage overwrites it.
    check_ = rcd_check_fields(path_.c_str(), static_cast<int>(list.size()), list.data());
    return check_ == 1;
  }

  // Uzel: 1 for a row some row names as its parent, else 0.
  bool link_nodes() {
    // Each stage sets its number before doing anything, so a failure at any point is reported
    // under the right columns.
    stage_ = 1;
    if (!fields({"Uzel", "ULayers", "NUnit"}) || !exec("UPDATE " + table_ + " SET Uzel = 0 WHERE Uzel IS NULL"))
      return false;
    // The parent numbers are collected and the recordset closed before the updates, so the table
    // is not changed while it is being read. If rows 2 and 3 have ULayers 1 and row 4 has ULayers
    // 2, the list is 1, 2 and those two rows get Uzel 1.
    std::vector<std::int32_t> parents;
    CADORecordset* rs = f_.rs();
    if (!db_open_rows(rs, f_.db(), ("SELECT DISTINCT ULayers FROM " + table_ + " WHERE ULayers > 0 ORDER BY ULayers").c_str(), {}))
      return false;
    bool ok = true;
    for (bool on = !rs->IsEOF() && rs->MoveFirst(); ok && on && !rs->IsEOF(); on = rs->MoveNext()) {
      std::int32_t parent = 0;
      ok = rs_get_int_or_zero(rs, "ULayers", &parent) != 0;
      parents.push_back(parent);
    }
    rs->Close();
    for (std::size_t i = 0; ok && i < parents.size(); ++i)
      ok = exec("UPDATE " + table_ + " SET Uzel = 1 WHERE NUnit = ?", {parents[i]});
    return ok;
  }

  // UpUnit: lifted one level a pass until every row names its top unit; no
  // more passes than rows, and a row left naming itself while it has a
  // parent stands in a cycle.
  bool link_tops() {
    stage_ = 2;
    // The two updates split the rows: top rows name themselves and the others start with their
    // direct parent. The NULL test is needed because a null ULayers matches neither = 0 nor <> 0.
    if (!fields({"UpUnit", "ULayers", "NUnit"}) ||
        !exec("UPDATE " + table_ + " SET UpUnit = NUnit WHERE ULayers IS NULL OR ULayers = 0") ||
        !exec("UPDATE " + table_ + " SET UpUnit = ULayers WHERE ULayers <> 0"))
      return false;
    double rows = 0;
    if (!f_.number("SELECT Count(*) AS Cnt FROM " + table_, "Cnt", &rows)) return false;
    // Picks rows whose UpUnit names a row that itself has a parent. With 3 under 1 and 5 under 3,
    // row 5 starts at 3 and one pass moves it to 1; row 1 has no parent, so nothing is left. A
    // parent number missing from the table finds no partner and stays as it is.
    const std::string join = table_ + " c1 INNER JOIN " + table_ +
                             " c2 ON c1.UpUnit = c2.NUnit WHERE c1.UpUnit <> c1.NUnit AND c2.ULayers <> 0";
    for (double pass = 0;; ++pass) {
      double left = 0;
      if (!f_.number("SELECT Count(*) AS Cnt FROM " + join, "Cnt", &left)) return false;
      if (left <= 0) break;
      // Catches rows that hang on a cycle without being in it. With 2 and 3 naming each other and
      // 4 under 2, row 4 swings between 2 and 3 for ever. The assignment sets the flag for
      // report() and the negation returns false.
      if (pass > rows) return !(cycle_ = true);
      if (!exec("UPDATE " + table_ + " c1 INNER JOIN " + table_ +
                " c2 ON c1.UpUnit = c2.NUnit SET c1.UpUnit = c2.ULayers WHERE c1.UpUnit <> c1.NUnit AND c2.ULayers <> 0"))
        return false;
    }
    // Rows inside a cycle come back to their own number and drop out of the join, so the loop
    // above can end normally. With 2 and 3 naming each other, one pass leaves each naming itself
    // while ULayers is not 0.
    double selfish = 0;
    if (!f_.number("SELECT Count(*) AS Cnt FROM " + table_ + " WHERE UpUnit = NUnit AND ULayers <> 0", "Cnt", &selfish))
      return false;
    return selfish > 0 ? !(cycle_ = true) : true;
  }

  // A long element's export name, price id and sizes into its row.
  bool write_long(ENT_HEADER* object) {
    // True here also means there was nothing to write: the object is not a long element or has no
    // usable NUnit.
    std::int32_t unit = 0;
    if (GetLongsType(object) == -1 || !elem_attr_present(object, "NUnit") || !ut_attr_whole(object, "NUnit", &unit))
      return true;
    LongCutData c;
    LongElementCutData(object, &c);
    // Sizes are rounded to two decimals: 123.456 becomes 123.46.
    auto hundredths = [](double v) { return std::round(v * 100) / 100; };
    return exec("UPDATE " + table_ + " SET ElemName = ?, PriceID = ?, XUnit = ?, YUnit = ?, ZUnit = ? WHERE NUnit = ?",
                {ut_cut(c.name, 150).c_str(), c.price_id, hundredths(c.x), hundredths(c.y), hundredths(c.z), unit});
  }

  bool write_longs(int scope) {
    stage_ = 3;
    if (!fields({"ElemName", "PriceID", "XUnit", "YUnit", "ZUnit", "UnicID"})) return false;
    for (ENT_HEADER* object : units_scope(scope)) {
      // Kind 1 is written itself. A group of kind 2 gives its direct members, without going
      // deeper, and write_long sorts out those that are not long elements.
      const int kind = GetObjType(object);
      if (kind == 1 && !write_long(object)) return false;
      if (kind != 2 || object->type != OT_GROUP) continue;
      for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(object)->members.first; m; m = m->links[0].next)
        if (!write_long(m)) return false;
    }
    return true;
  }

  std::string path_;
  UnitsTablePath where_;
  UnitsFolder f_;
  std::string table_;
  // check_ starts at 1, the value for a passed check, so a run that fails before any check prints
  // no field message.
  int stage_ = 0, check_ = 1;
  bool cycle_ = false;
};

// A table the export's report did not write: the step is left out, as for
// a neighbour not there yet.
bool ut_table_missing(const char* path) {
  // The path comes in Windows-1251, while the file check takes UTF-8.
  if (plat::file_exists(plat::cp1251_to_utf8(path))) return false;
  jou_append(plat::c_format(txt_load(kUnitsTextNoTable), path).c_str(), 1, 0);
  return true;
}

}  // namespace

// The scene list is chained through links[0] and the selection through links[1]; following the
// wrong one would leave the list. The vector holds plain pointers and owns none of the objects.
std::vector<ENT_HEADER*> units_scope(int scope) {
  std::vector<ENT_HEADER*> out;
  if (scope)
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) out.push_back(e);
  else
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
  return out;
}

int AssignProductCodeStep(ENT_HEADER* object, OMOD_WALK*) {
  // Returning 1 lets the walk go on past an object without the attribute, while 0 marks a failure
  // that AssignProductCodes passes on.
  if (!elem_attr_present(object, txt_load(5810))) return 1;
  double number = 0;
  std::string text;
  int kind = 0;
  if (!TObjGetObjectParam(object, "", &number, &text, &kind)) return 0;
  return elem_attr_set_number(object, "ProductKod", number) ? 1 : 0;
}

int AssignProductCodes() {
  // The attribute is defined before the walk, because the step writes its value on the objects.
  if (!blk_find_by_name("ProductKod")) {
    const double zero = 0;
    blk_create("ProductKod", txt_load(kUnitsCaptionProductCode), ATTR_NUMBER, 10, 0, 2, &zero);
  }
  const ElemAttrNames names;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (!HasAttrOrSmallValue("ObjType", "UnitCode", e)) continue;
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.mode = 0;
    walk.pre = &AssignProductCodeStep;
    // The first failed walk ends the run; codes already assigned stay.
    if (omod_walk_object(e, &walk) == 0) return 0;
  }
  return 1;
}

int FillUnitsTable(int scope) {
  const std::string root = ArtExportRootFolder();
  // The path is needed in Windows-1251 here, so it is the room folder that gets converted and the
  // export root that is used as it is.
  const std::string path = (root.empty() ? plat::utf8_to_cp1251(room_info_folder()) : root) + "Custom.dbf";
  return FillUnitsTableAt(path.c_str(), scope);
}

int FillUnitsTableAt(const char* path, int scope) {
  if (!ut_engine_ready()) return 1;
  // Both attributes must be defined before any row is read; the first one missing is named in the
  // message.
  for (const char* name : {"CatID", "NUnit"})
    if (!blk_find_by_name(name)) {
      ut_say(plat::c_format(txt_res_field(kUnitsTextAttrFailed, 2), name, ""), 0);
      return 0;
    }
  const UnitsElapsed elapsed;
  const UnitsTablePath where(path ? path : "");
  const std::string table = db_name(where.table);
  bool ok = false;
  {
    // The block releases the connection before the result is shown. A null path gives an empty
    // table name and fails without opening anything.
    UnitsFolder f;
    ok = !table.empty() && f.open(where.folder) && ut_fill_rows(&f, table, scope);
  }
  if (!ok) {
    msg_show(kUnitsMsgFillFailed, nullptr, 0);
    return 0;
  }
  ut_say(elapsed.text(2), 1);
  return 1;
}

int LinkUnitsTable(const char* path, int scope) {
  if (!ut_engine_ready()) return 1;
  const UnitsElapsed elapsed;
  bool ok = false;
  {
    UnitsLink link(path ? path : "");
    ok = link.run(scope);
    // Called inside the block because the report reads the stage, check and connection text held
    // by link.
    if (!ok) link.report();
  }
  // Unlike the fill step, the time is shown after a failure too.
  ut_say(elapsed.text(4), 1);
  return ok ? 1 : 0;
}

void units_install() {
  FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
  x.assign_product_codes = [] { AssignProductCodes(); };
  // A missing table gives 1, so the export carries on. Scope 1 takes all scene objects, whatever
  // is selected.
  x.fill_custom_table = [](const char* path) { return ut_table_missing(path) ? 1 : FillUnitsTableAt(path, 1); };
  x.link_custom_units = [](const char* path) { return ut_table_missing(path) ? 1 : LinkUnitsTable(path, 1); };
}
