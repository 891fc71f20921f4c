/*
 * Writes the scene as a model database in one transaction. ModelDbWrite renumbers the units,
 * writes the version row and the works, then walks each scene object; for an element the visitor
 * makes a record picked by its FurnType, lets it read the object and writes its rows. An element
 * that fails only turns the result to 0 and the walk goes on, while a failed open, begin,
 * renumbering, version row, walk or commit abandons the whole write.
 */
#include "furniture/model/modeldb_write.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/frame/type_builtins.h"
#include "furniture/model/modeldb_longs.h"
#include "furniture/model/modeldb_panel.h"
#include "furniture/model/modeldb_params.h"
#include "furniture/model/modeldb_works.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "platform/text/codepage.h"

namespace {

// --- the walk of the elements ---

struct MdbWalkRun {
  MODEL_DB* db;
  int status;
};

// Returns 1 in every case, so neither a skipped object nor a failed element ends the walk. The
// MdbWalkRun pointer travels as an integer in user[0].
int mdb_dispatch_visit(ENT_HEADER* object, OMOD_WALK* walk) {
  if (!ModelDbIsElement(object)) return 1;
  auto* run = reinterpret_cast<MdbWalkRun*>(walk->user[0]);
  char type[7];
  ReadFurnTypeAttr(object, type);
  ELEM_RECORD* record = ModelDbMakeRecord(type);
  if (!record) return 1;
  const bool read = record->Read(object);
  // Write runs even when Read has failed; either failure clears the status that ModelDbWrite
  // returns.
  const bool written = record->Write(run->db);
  if (!read || !written) run->status = 0;
  delete record;
  return 1;
}

// The new file goes when the write could not finish.
void mdb_drop_file(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(plat::cp1251_to_utf8(path), ec);
}

}  // namespace

bool ELEM_RECORD::Write(MODEL_DB* db) {
  MdbRow row(db, MT_ELEMS);
  if (!row.added()) return false;
  row.i32("UnitPos", UnitPos).i32("ParentPos", ParentPos).i32("TopParentPos", TopParentPos);
  row.i32("DetailPos", DetailPos).i32("CommonPos", CommonPos).i32("LevelPos", LevelPos);
  row.text("FurnType", FurnType).i32("FurnKind", FurnKind).text("Name", Name).i32("PriceID", PriceID);
  row.dbl("XUnit", XUnit).dbl("YUnit", YUnit).dbl("ZUnit", ZUnit);
  row.matrix(matrix);
  row.memo("Data", Data);
  if (!row.Done()) return false;
  bool ok = true;
  for (const ATTR_ROW& a : attributes) {
    MdbRow r(db, MT_ATTRIBUTES);
    r.i32("UnitPos", UnitPos).text("Name", a.Name).i32("AttrType", a.AttrType).dbl("AttrReal", a.AttrReal);
    r.text("AttrString", a.AttrString).memo("AttrText", a.has_text ? a.AttrText : std::string());
    // Done() stands first so that it runs for each attribute even after an earlier one failed.
    ok = r.Done() && ok;
  }
  for (const PARAM_ROW& p : params) ParamRowWrite(p, db, UnitPos);
  std::int32_t position = 0;
  // Hole positions start at 1 again for each element.
  for (const HOLE_ROW& h : holes) HoleRowWrite(h, db, UnitPos, ++position);
  ModelDbAddMaterial(db, PriceID);
  return ok;
}

// Tests run from special to general: "010000" gives a panel, "100000" an object, and other types
// are offered to the longs before the plain record. A null type counts as an empty text. The
// caller deletes the record.
ELEM_RECORD* ModelDbMakeRecord(const char* furn_type) {
  const std::string t = furn_type ? furn_type : "";
  if (t.rfind("01", 0) == 0) return new PANEL_RECORD;
  if (t.size() >= 1 && t[0] == '1') return new OBJECT_RECORD;
  if (ELEM_RECORD* r = ModelDbMakeLongsRecord(furn_type)) return r;
  return new ELEM_RECORD;
}

int ModelDbWrite(const char* path, int writePrices) {
  if (!scene_state.scene_objects.first || !path) return 0;
  const std::string file = path;
  // Whatever is at the path (a file, a folder) is never removed.
  std::error_code ec;
  // An error while testing the path counts as existing, so in doubt the file is kept.
  const bool existed = std::filesystem::exists(plat::cp1251_to_utf8(file), ec) || ec;
  MODEL_DB db;
  auto abandon = [&](bool rollback) {
    if (rollback && db.connection) db.connection->RollbackTransaction();
    db.Close();
    if (!existed) mdb_drop_file(file);
    return 0;
  };
  if (!db.Open(path, writePrices)) return existed ? (db.Close(), 0) : abandon(false);
  if (db.connection->BeginTransaction() < 1) return abandon(false);
  if (!ModelDbRenumber(0)) return abandon(true);
  if (!ModelDbWriteVersion(&db)) return abandon(true);
  ModelDbWriteWorks(&db);
  MdbWalkRun run{&db, 1};
  // The holes cache is on only during the walk, so both ways out of the loop must turn it off.
  ModelDbHolesCache(true);
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.mode = 0;
    walk.pre = &mdb_dispatch_visit;
    walk.user[0] = reinterpret_cast<std::intptr_t>(&run);
    if (omod_walk_object(e, &walk) == 0) {
      ModelDbHolesCache(false);
      return abandon(true);
    }
  }
  ModelDbHolesCache(false);
  // Recordsets go before the commit so that nothing of theirs is pending.
  for (auto& rs : db.recordsets)
    if (rs && rs->IsOpen()) rs->Close();
  // Here 0 means success, while BeginTransaction succeeds with 1 or more.
  if (db.connection->CommitTransaction() != 0) return abandon(true);
  db.Close();
  return run.status;
}
