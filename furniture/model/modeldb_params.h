// The universal parameter rows (TParams), the material price rows (TPrice,
// once a material a write), the record of furniture objects (TObjects) and
// the parser of the packed "Inbuilt" value. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "furniture/model/modeldb.h"

void ParamRowClear(PARAM_ROW* row);
// Stores the fields; the number rounded to 3 decimals, texts cut to 255 characters. True.
bool ParamRowSet(PARAM_ROW* row, const char* holdTable, std::int32_t hold1, std::int32_t hold2, std::int32_t hold3,
                 const char* paramName, std::int16_t paramType, double number, const char* text);
// One TParams row with the unit position; true when every column and the update succeeded.
bool ParamRowWrite(const PARAM_ROW& row, MODEL_DB* db, std::int32_t unitPos);

// One material with its price data; a missing value stays NULL.
struct PRICE_ROW {
  std::int32_t PriceID = 0, MatID = 0, UnitsID = 0;
  std::string MatTypeName, MatName, UnitsName, Articul;
  bool has_price = false, has_n[3] = {}, has_s[3] = {};
  double Price = 0, N[3] = {};
  std::string S[3];
};
void PriceRowClear(PRICE_ROW* row);
bool PriceRowRead(PRICE_ROW* row, std::int32_t priceId);
bool PriceRowWrite(const PRICE_ROW& row, MODEL_DB* db);
bool ModelDbHasMaterial(const MODEL_DB* db, std::int32_t priceId);
// The TPrice row of the material, once a write and only when prices are
// written: true without writing when prices are off; false for an id not
// above 0 or one already priced.
bool ModelDbAddMaterial(MODEL_DB* db, std::int32_t priceId);

// A furniture object (a unit or a bought-in object): its TObjects row.
class OBJECT_RECORD : public virtual ELEM_RECORD {
 public:
  bool Read(ENT_HEADER* object) override;
  bool Write(MODEL_DB* db) override;

  std::int32_t PlaceType = -1;
  std::string Article, ExArticle;
  std::uint8_t IsStandart = 0;
  std::int32_t Cataloque = 0, Library = 0;
};

struct INBUILT_INFO {
  char name[256];
  double values[3];
  std::int32_t ints[10];
};
// The packed value: marker byte 1, the name, then pairs of key and value
// tokens up to a token beginning with byte 1. Tokens are read within size
// bytes: a value without its end marker ends the parse with 0. 1 when the
// value was read to its end marker or an unknown key.
int InbuiltAttrParse(INBUILT_INFO* info, const char* packedValue, std::size_t size);
