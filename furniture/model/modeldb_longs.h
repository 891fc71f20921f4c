// The records of accessories, edge bands, balusters, profiles and long
// elements in the model database: each adds its own table's row (and its
// kind's TParams rows) to the element's TElems row. A long element keeps one
// element part and the fields of the kind it is built as.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/model/modeldb.h"
#include "furniture/model/modeldb_paths.h"

struct ElemDesc;
struct ProfileDesc;

// A component of a unit: its TAccessories row.
class ACCESSORY_RECORD : public virtual ELEM_RECORD {
 public:
  bool Write(MODEL_DB* db) override;
};

// A piece of edge band: parametric (its prototype parameters) or drawn on a
// panel edge (its band object and machining definition).
class BAND_RECORD : public virtual ELEM_RECORD {
 public:
  bool Read(ENT_HEADER* object) override;
  bool Write(MODEL_DB* db) override;

  std::int32_t band_number = 0;
  double BegX = 0, Length = 0, Width = 0;
  std::int32_t ColorID = 0, WorkID = 0;
};

// A baluster (reached as a part of a long element): its TBalusters row with
// the "TBaluster" parameters, then its own contour rows.
class BALUSTER_RECORD : public virtual ELEM_RECORD {
 public:
  bool Read(ENT_HEADER* object) override;
  bool Write(MODEL_DB* db) override;
  // The baluster part of a balustrade description.
  bool ReadBaluster(const ElemDesc& d, const ENT_HEADER* object);

  double BalusterLength = 0;
  std::int32_t BalusterFormType = 0;
  std::vector<PATH_ROW> contours;
};

// A profile: its TProfiles row, from its profile description when it carries
// one, else from its "KID" and "CurvePath" attributes.
class PROFILE_RECORD : public virtual ELEM_RECORD {
 public:
  bool Read(ENT_HEADER* object) override;
  bool Write(MODEL_DB* db) override;

  std::int32_t ColorID = 0;
  std::int32_t FormType = 0;  // 0 straight, 1 arc, 2 lines and an arc, 3 radius and angles, 99 other
  double Length = 0;
  std::uint8_t from_blob = 0;
};
// The colour and the "TProfiles" parameters of a profile description; true.
bool ProfileParamsFromBlob(PROFILE_RECORD* record, const ProfileDesc& blob);
// The form's FormType and its "TProfiles" rows; true.
bool ProfileArcParams(PROFILE_RECORD* record, const ProfileDesc& blob);

// A long element: its TLongs row and the rows of the kind it is built as
// (the kind table's entry). The sheet-built kind writes its sizes as "TLongs"
// parameters and no TPanels row, so no panel part is kept.
class LONGS_RECORD : public PROFILE_RECORD, public BALUSTER_RECORD {
 public:
  bool Read(ENT_HEADER* object) override;
  bool Write(MODEL_DB* db) override;

  bool ReadSheet(ENT_HEADER* object);
  bool ReadProfile(ENT_HEADER* object);
  bool ReadBalusterKind(ENT_HEADER* object);
  bool ReadNothing(ENT_HEADER* object);
  bool WriteElement(MODEL_DB* db);
  bool WriteProfile(MODEL_DB* db);
  bool WriteBaluster(MODEL_DB* db);

  std::int32_t LongMatType = 99;
  std::int32_t LongType = 99;
  std::int32_t LongPreType = 0;
  std::int32_t LongID = 0;
  std::string LongTable;
};

struct LONG_KIND_ENTRY {
  std::int32_t LongMatType;
  std::int32_t LongType;
  bool (LONGS_RECORD::*read)(ENT_HEADER* object);
  bool (LONGS_RECORD::*write)(MODEL_DB* db);
};
constexpr int kLongKindEntries = 11;
extern const LONG_KIND_ENTRY LONG_KIND_TABLE[kLongKindEntries];

// The LongType of the object's FurnType: its third and fourth characters n
// select entry n - 1 (at most 10); no FurnType, or 0 or no number there: 99.
std::int32_t LongTypeFromObject(const ENT_HEADER* object);
// The entry of a LongType; codes not in the table give entry 10.
int LongKindEntry(std::int32_t longType);

// The record of an accessory ("04"), band ("05"), long element ("03") or
// profile ("02"); null for other FurnTypes.
ELEM_RECORD* ModelDbMakeLongsRecord(const char* furn_type);
