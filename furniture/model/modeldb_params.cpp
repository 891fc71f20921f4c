/*
 * Fills the parameter, material price and furniture object rows of the model database, writes
 * them, and parses the packed "Inbuilt" bytes. Data moves in two stages: a row is first filled
 * from arguments, price callbacks or element attributes, then a writer opens an MdbRow, chains the
 * columns onto it and reports through Done. Material prices pass through ModelDbAddMaterial, which
 * uses the database's priced_materials list to keep one row for a material.
 */
#include "furniture/model/modeldb_params.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "furniture/elements/elem_attr.h"
#include "furniture/model/seams.h"
#include "geom/kernel/vec.h"

namespace {

// Null becomes an empty string. The cut counts bytes, which are also characters in Windows-1251.
std::string param_cut(const char* text) {
  std::string s = text ? text : "";
  return s.size() > 255 ? s.substr(0, 255) : s;
}

}  // namespace

void ParamRowClear(PARAM_ROW* row) { *row = PARAM_ROW{}; }

bool ParamRowSet(PARAM_ROW* row, const char* holdTable, std::int32_t hold1, std::int32_t hold2, std::int32_t hold3,
                 const char* paramName, std::int16_t paramType, double number, const char* text) {
  row->HoldTable = param_cut(holdTable);
  row->Hold1 = hold1;
  row->Hold2 = hold2;
  row->Hold3 = hold3;
  row->ParamName = param_cut(paramName);
  row->ParamType = paramType;
  // Rounding happens here, before the row is stored, so 12.34567 is kept and later written as
  // 12.346.
  row->NumValue = math_round_decimals(number, 3);
  row->StrValue = param_cut(text);
  return true;
}

bool ParamRowWrite(const PARAM_ROW& row, MODEL_DB* db, std::int32_t unitPos) {
  MdbRow r(db, MT_PARAMS);
  if (!r.added()) return false;
  r.i32("UnitPos", unitPos).text("HoldTable", row.HoldTable).i32("Hold1", row.Hold1).i32("Hold2", row.Hold2);
  r.i32("Hold3", row.Hold3).text("ParamName", row.ParamName).i16("ParamType", row.ParamType);
  r.dbl("NumValue", row.NumValue).text("StrValue", row.StrValue);
  return r.Done();
}

void PriceRowClear(PRICE_ROW* row) { *row = PRICE_ROW{}; }

// An id not above 0 leaves the row untouched and still counts as success. Each callback may be
// unset, and its field then keeps what it held, so pass a fresh or cleared row.
bool PriceRowRead(PRICE_ROW* row, std::int32_t priceId) {
  if (priceId <= 0) return true;
  row->PriceID = priceId;
  const FURN_MODEL_PRICE_SEAMS& p = furn_model_seams.prices;
  double v = 0;
  // Numbers arrive as doubles: 12.9 becomes 12, -1.5 becomes -1, and NaN or infinity becomes 0
  // because casting those to an integer is undefined.
  auto whole = [](double x) { return std::isfinite(x) ? static_cast<std::int32_t>(std::trunc(x)) : 0; };
  if (p.num_param && p.num_param(priceId, "MatType", &v)) row->MatID = whole(v);
  if (p.text_param) p.text_param(priceId, "MatTypeNam", &row->MatTypeName);
  if (p.text_param) p.text_param(priceId, "MatName", &row->MatName);
  if (p.num_param && p.num_param(priceId, "Units", &v)) row->UnitsID = whole(v);
  if (p.text_param) p.text_param(priceId, "UnitsName", &row->UnitsName);
  if (p.text_param) p.text_param(priceId, "Articul", &row->Articul);
  // The has_ flags record whether a value was found, which lets the writer tell a missing value
  // from a real 0 or empty text.
  if (p.num_param) row->has_price = p.num_param(priceId, "Price", &row->Price) != 0;
  static const char* const kN[3] = {"N1", "N2", "N3"};
  static const char* const kS[3] = {"S1", "S2", "S3"};
  for (int i = 0; i < 3; ++i) {
    if (p.num_param) row->has_n[i] = p.num_param(priceId, kN[i], &row->N[i]) != 0;
    if (p.text_param) row->has_s[i] = p.text_param(priceId, kS[i], &row->S[i]) != 0;
  }
  return true;
}

bool PriceRowWrite(const PRICE_ROW& row, MODEL_DB* db) {
  MdbRow r(db, MT_PRICE);
  if (!r.added()) return false;
  r.i32("PriceID", row.PriceID).i32("MatID", row.MatID).text("MatTypeName", row.MatTypeName);
  r.text("MatName", row.MatName).i32("UnitsID", row.UnitsID).text("UnitsName", row.UnitsName);
  // Price differs from N and S: a missing price is stored as 0, while a missing N or S goes out as
  // NULL.
  r.text("Articul", row.Articul).money("Price", row.has_price ? row.Price : 0.0);
  static const char* const kN[3] = {"N1", "N2", "N3"};
  static const char* const kS[3] = {"S1", "S2", "S3"};
  for (int i = 0; i < 3; ++i) r.null_or_dbl(kN[i], row.has_n[i] ? &row.N[i] : nullptr);
  for (int i = 0; i < 3; ++i) r.null_or_text(kS[i], row.has_s[i] ? &row.S[i] : nullptr);
  return r.Done();
}

bool ModelDbHasMaterial(const MODEL_DB* db, std::int32_t priceId) {
  return db && std::find(db->priced_materials.begin(), db->priced_materials.end(), priceId) != db->priced_materials.end();
}

bool ModelDbAddMaterial(MODEL_DB* db, std::int32_t priceId) {
  if (!db || !db->write_prices) return true;
  if (priceId <= 0 || ModelDbHasMaterial(db, priceId)) return false;
  // The id is recorded before the row is written, so a failed write is not tried again: a second
  // call for the same id returns false at the check above.
  db->priced_materials.push_back(priceId);
  PRICE_ROW row;
  const bool read = PriceRowRead(&row, priceId);
  return PriceRowWrite(row, db) && read;
}

bool OBJECT_RECORD::Read(ENT_HEADER* object) {
  if (!ELEM_RECORD::Read(object)) return false;
  double v = 0;
  // -1 marks a missing or non-finite attribute, keeping it apart from a stored 0.
  PlaceType = elem_attr_get_number(object, "PlaceType", &v) && std::isfinite(v) ? static_cast<std::int32_t>(std::trunc(v)) : -1;
  Article.clear();
  ExArticle.clear();
  elem_attr_get_text(object, "Article", &Article);
  elem_attr_get_text(object, "OldArticle", &ExArticle);
  if (Article.size() > 255) Article.resize(255);
  if (ExArticle.size() > 255) ExArticle.resize(255);
  // Derived from the article text, so it must follow the reading of Article.
  IsStandart = Article.empty() ? 0 : 1;
  Cataloque = 0;
  Library = 0;
  return true;
}

bool OBJECT_RECORD::Write(MODEL_DB* db) {
  // A failed base write does not stop the object row from being attempted, but the result is still
  // false.
  const bool base = ELEM_RECORD::Write(db);
  MdbRow r(db, MT_OBJECTS);
  if (!r.added()) return false;
  r.i32("UnitPos", UnitPos).i32("PlaceType", PlaceType).text("Article", Article).text("ExArticle", ExArticle);
  r.flag("IsStandart", IsStandart != 0).i32("Cataloque", Cataloque).i32("Library", Library);
  return r.Done() && base;
}

// Example: the 12 bytes 1, "Box", 0, "1", 0, "600", 0, 1 give the name Box and values[0] = 600,
// then return 1 at the last byte. On a return of 0 info may already be partly filled.
int InbuiltAttrParse(INBUILT_INFO* info, const char* value, std::size_t size) {
  std::memset(info, 0, sizeof *info);
  if (!value || size < 1 || static_cast<unsigned char>(value[0]) != 1) return 0;
  std::size_t at = 1;
  // The next NUL-terminated token within the value; false at its end.
  auto token = [&](std::string* out) {
    if (at >= size) return false;
    const char* start = value + at;
    const void* nul = std::memchr(start, 0, size - at);
    if (!nul) return false;
    out->assign(start, static_cast<const char*>(nul));
    at += out->size() + 1;
    return true;
  };
  std::string t;
  if (!token(&t)) return 0;
  std::snprintf(info->name, sizeof info->name, "%s", t.c_str());
  for (;;) {
    // The end marker is tested before a token is taken, since it needs no closing NUL. The byte
    // value 1 is not the digit "1", which begins a key.
    if (at < size && static_cast<unsigned char>(value[at]) == 1) return 1;
    std::string key;
    if (!token(&key)) return 0;
    const long k = std::strtol(key.c_str(), nullptr, 10);
    if (k >= 1 && k <= 3) {
      std::string v;
      if (!token(&v)) return 0;
      info->values[k - 1] = std::strtod(v.c_str(), nullptr);
    } else if (k == 4) {
      // Key 4 is followed by ten separate tokens, one for each element of ints; running out part
      // way ends the parse with 0.
      for (int i = 0; i < 10; ++i) {
        std::string v;
        if (!token(&v)) return 0;
        info->ints[i] = static_cast<std::int32_t>(std::strtol(v.c_str(), nullptr, 10));
      }
    } else {
      // The length of an unknown key's value can't be known, so parsing stops here and keeps what
      // was read. A key that isn't a number converts to 0 and ends here too.
      return 1;
    }
  }
}
