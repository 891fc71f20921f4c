// The model database writer: one database file describing every furniture
// element of the scene (TElems with its attribute, parameter and hole rows,
// and the rows of each element kind), for outside production and costing
// programs. Paths and texts are Windows-1251.
//
// A write is one transaction, committed at its end. A failing element lets
// the others be written (result 0); a failure that ends the write early
// (renumbering, the version row, a failed walk) rolls back and deletes the
// new file, so that no half-written database is left looking valid. An
// existing file, writable or read-only, is never written into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/model/modeldb_rows.h"
#include "furniture/model/modeldb_schema.h"
#include "geom/kernel/mat4.h"
#include "platform/libraries/export.h"

struct ENT_HEADER;

// The open model database of one write.
class MODEL_DB {
 public:
  MODEL_DB() = default;
  ~MODEL_DB() { Close(); }
  MODEL_DB(const MODEL_DB&) = delete;
  MODEL_DB& operator=(const MODEL_DB&) = delete;

  // Makes the file (only a missing one) and opens it with the 22 recordsets.
  bool Open(const char* path, int writePrices);
  void Close();
  CADORecordset* table(int number) const { return opened ? recordsets[number].get() : nullptr; }

  char path[257] = {};
  plat::Owned<CADODataBase> connection;
  std::vector<std::int32_t> priced_materials;
  std::uint8_t opened = 0;
  std::int32_t write_prices = 0;
  plat::Owned<CADORecordset> recordsets[MT_COUNT];
};

// One row being added to a table: AddNew at once, the columns set by name in
// the caller's order (a failed set does not stop the next), then Done().
// Texts are cut to the 255 characters a text column holds; long texts are
// written whole; an empty text is NULL.
class MdbRow {
 public:
  MdbRow(MODEL_DB* db, int table);
  bool added() const { return rs_ != nullptr; }
  MdbRow& i32(const char* column, std::int32_t v);
  MdbRow& i16(const char* column, std::int16_t v);
  MdbRow& dbl(const char* column, double v);
  MdbRow& flag(const char* column, bool v);
  MdbRow& text(const char* column, const std::string& v);
  MdbRow& memo(const char* column, const std::string& v);
  MdbRow& date(const char* column, double ole_date, bool valid);
  MdbRow& money(const char* column, double v);
  MdbRow& null_or_dbl(const char* column, const double* v);
  MdbRow& null_or_text(const char* column, const std::string* v);
  // The twelve position columns "MatrA11" … "MatrA34", row by row.
  MdbRow& matrix(const double (&m)[12]);
  // Update; true when AddNew, every set and the update succeeded.
  bool Done();

 private:
  CADORecordset* rs_ = nullptr;
  bool ok_ = true;
};

// The base of the record classes: one furniture element with its TElems row.
class ELEM_RECORD {
 public:
  ELEM_RECORD() = default;
  virtual ~ELEM_RECORD() = default;
  virtual bool Read(ENT_HEADER* object);
  virtual bool Write(MODEL_DB* db);

  int AddParam(const PARAM_ROW& row);
  int AddAttribute(const ATTR_ROW& row);
  int AddHole(const HOLE_ROW& row);
  bool FindParamNumber(const char* name, double* out) const;

  std::int32_t UnitPos = -1, ParentPos = -1, TopParentPos = -1, DetailPos = -1, CommonPos = -1, LevelPos = -1;
  char FurnType[7] = {};
  std::int32_t FurnKind = -1;
  char Name[257] = {};
  std::int32_t PriceID = -1;
  std::string Data;
  double matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  double XUnit = -1, YUnit = -1, ZUnit = -1;
  std::vector<PARAM_ROW> params;
  std::vector<ATTR_ROW> attributes;
  std::vector<HOLE_ROW> holes;
  ATTR_ROW scratch;

 protected:
  ENT_HEADER* object_ = nullptr;
};

// The hole's placement relative to the element; sizes 0.
void HoleRowInit(HOLE_ROW* row, ENT_HEADER* holeObject, ENT_HEADER* element);
// Diameter and depth from the hole's "ProtoParams" set (h1, d1 for HoleType 2;
// h2, d2 for 3) and the unit position of the element that holds it; false
// for an object that is no hole ("8006") or has no "ProtoParams".
bool HoleRowRead(HOLE_ROW* row, ENT_HEADER* holeObject);
// Every hole of the scene ("8006", HoleType above 1) whose box meets the
// geometry's, read into the record's hole rows.
bool CollectElementHoles(ELEM_RECORD* record, ENT_HEADER* geometry, ENT_HEADER* element);
// On: the scene's holes are found once and kept for the elements that follow
// (the scene must not change meanwhile); off: forgotten.
void ModelDbHolesCache(bool on);
// One THoles row of the element's hole at its place in the list (from 1).
bool HoleRowWrite(const HOLE_ROW& row, MODEL_DB* db, std::int32_t unitPos, std::int32_t holePos);

// 1 for a furniture element: a FurnType that does not begin "010000".
int ModelDbIsElement(const ENT_HEADER* object);

// The first object of the tree whose FurnType is "010000", not entering
// objects whose FurnType begins "8004"; null when none.
ENT_HEADER* FindBaseGeometry(ENT_HEADER* object);
// The first panel object of the tree; null when none.
ENT_HEADER* FindPanelGeometry(ENT_HEADER* object);


// The numbering the rows carry: UnitPos, ParentPos, TopParentPos and
// DetailPos cleared on every element, and with flag 0 given anew (LevelPos
// with them). Through the element numbering when there is one. 1 or 0.
int ModelDbRenumber(int flag);

// The names of "AttrList.txt" beside the catalogue (read once a run); empty:
// every attribute is exported. Tests reset it.
const std::vector<std::string>& ModelDbAttrList();
void ModelDbResetAttrList();
