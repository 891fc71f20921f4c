// The furniture module's attribute definitions: the named attributes that
// furniture objects carry, registered while the core sets up its interface,
// and the handles through which furniture code reads and writes them.
#pragma once

#include <cstdint>

// In registration order.
enum FurnAttr : int {
  FA_ObjType, FA_PlaceType, FA_AngleType, FA_Article, FA_OldArticle, FA_LongsType, FA_Position, FA_UnicID,
  FA_NUnit, FA_ULayers, FA_PorNumber, FA_KarkasNumb, FA_AutoPlace, FA_Contact, FA_UnitPos, FA_ParentPos,
  FA_TopParentPos, FA_DetailPos, FA_CommonPos, FA_LevelPos, FA_FurnType, FA_FurnKind, FA_ContBase, FA_GapValue,
  FA_CutLine, FA_CutType, FA_NoHide, FA_CurveBand, FA_Length, FA_XUnit, FA_YUnit, FA_ZUnit, FA_UnitName,
  FA_ElemName, FA_UnitCode, FA_HoldName, FA_GroupID, FA_PriceID, FA_Assembly, FA_HoleType, FA_KonsCod,
  FA_PropCod, FA_PUnit, FA_P1, FA_P2, FA_P3, FA_PanDir, FA_EuroCut, FA_Facer_B, FA_Facer_C, FA_Facer_D,
  FA_Facer_E, FA_KBID, FA_KCID, FA_KDID, FA_KEID, FA_KID, FA_ZUDCount, FA_PrimM, FA_Automatic, FA_CutColl,
  FA_FixID, FA_FixSide, FA_Inbuilt, FA_Posit, FA_ProtoParams,
  FA_COUNT,
};
static_assert(FA_COUNT == 66);

struct FURN_ATTR_ROW {
  const char* name;
  std::int32_t caption;  // text id
  std::uint8_t kind;     // 0 text, 1 number, 2 yes/no, 3 text lines
  std::uint8_t width;    // display width
  std::uint16_t size;    // texts: the longest value; numbers: decimals
  bool held;             // the module keeps its handle
};
extern const FURN_ATTR_ROW furn_attr_rows[FA_COUNT];

// The attribute's name, for reads by name (the exports read objects whose
// definitions the module may not hold).
inline const char* FurnAttrName(FurnAttr a) { return furn_attr_rows[a].name; }

// The definition numbers of the held definitions (0 for the others and
// before registration).
extern std::int32_t furn_attrs[FA_COUNT];

// Registers the definitions in order (flags 2, default 0 or empty) and keeps
// the handles (hook slot 13).
void AddModuleAttributes();
