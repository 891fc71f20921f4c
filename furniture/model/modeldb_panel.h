// The panel record of the model database (TPanels) with its sub-rows: butt
// machinings (TButts), cut-outs (TCuts with their contours), decorations
// (TDecorates) and fixing lines (TFixes). A panel is read from its
// description when it has one, else from the attributes of the older panel
// objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/model/modeldb.h"
#include "furniture/model/modeldb_paths.h"

struct PanelButt;
struct PanelDesc;
struct PanelFixing;
struct PanelMark;
struct PNL_OP;
struct PNL_WORK;

// --- butts ---

struct BUTT_ROW {
  std::int32_t ButtPos = 0;
  std::int32_t FormID = 0;
  std::int32_t WorkID = 0;
  double BegX = 0, Length = 0;
  std::int32_t Map = 0;
  std::uint8_t IsParametric = 0;
  std::vector<PARAM_ROW> params;
};
void ButtRowClear(BUTT_ROW* row);
void ButtRowFreeParams(BUTT_ROW* row);
int ButtRowAddParam(BUTT_ROW* row, const PARAM_ROW& param);
// From a butt entry: its machining id, form, coefficient and two sizes and its
// section byte; forms 1, 2 and 3 get their three parameters. True.
bool ButtRowFromDesc(BUTT_ROW* row, const PanelButt& entry, std::int32_t buttPos, double begX, double length);
bool ButtRowWrite(const BUTT_ROW& row, MODEL_DB* db, std::int32_t unitPos);

// --- cut-outs ---

struct CUT_ROW {
  std::int32_t CutPos = 0;
  double Depth = 0, ExtrX = 0, ExtrY = 0, ExtrZ = 0, PX = 0, PY = 0, PZ = 0;
  std::int32_t flCut = 0, Map = 0, PanLineType = 0;
  PATH_ROW contour;
};
void CutRowClear(CUT_ROW* row);
// From one operation of the panel's working record: its depth, directions and
// flags, and its outline as a contour numbered after the panel's own loops
// (PathID = cutPos + panelLoops). False when the outline cannot be had or
// written into the row; the row is filled all the same.
bool CutRowFromDesc(CUT_ROW* row, PNL_WORK* work, const PNL_OP& entry, std::int32_t cutPos, std::int32_t panelLoops);
bool CutRowWrite(const CUT_ROW& row, MODEL_DB* db, std::int32_t unitPos);

// --- decorations ---

struct DECOR_ROW {
  std::int32_t DecoratePos = 0;
  std::int32_t Map = 0, Order = 0, TypeID = 0, MaterialID = 0;
  std::uint8_t IsParametric = 0;
  std::vector<PARAM_ROW> params;
};
void DecorRowClear(DECOR_ROW* row);
void DecorRowFreeParams(DECOR_ROW* row);
bool DecorRowFromDesc(DECOR_ROW* row, const PanelMark& entry, std::int32_t decoratePos);
// The TDecorates row; its type and material priced once a write each.
bool DecorRowWrite(const DECOR_ROW& row, MODEL_DB* db, std::int32_t unitPos);

// --- fixing lines ---

struct FIX_ROW {
  std::int32_t UnitPos = 0, FixPos = 0, TypeID = 0;
  double BegX = 0, Length = 0;
  std::int32_t FixMask = 0, PathID = 0, SegmentID = 0;
};
// Where a fixing line comes from; the edge code is edge number x 1000 + element id.
struct FIX_ENTRY {
  std::int32_t TypeID = 0, FixMask = 0;
  double BegX = 0, Length = 0;
  std::int32_t edgeCode = 0;
};
FIX_ENTRY FixEntryOf(const PanelFixing& fixing);
void FixRowClear(FIX_ROW* row);
bool FixRowInit(FIX_ROW* row, const FIX_ENTRY& entry, std::int32_t fixPos, std::int32_t pathId, std::int32_t segmentId,
                std::int32_t unitPos);
bool FixRowWrite(const FIX_ROW& row, MODEL_DB* db, std::int32_t elemPos);
// The loop (from 1) and segment within it (from 1) of the contour whose piece
// carries the edge code; false when none does.
bool FixLocateSegment(const CONTOUR* contour, std::int32_t edgeCode, std::int32_t* pathId, std::int32_t* segmentId);
// The unit position of the fixPos-th fitting ("8004") that follows the
// element of that unit position in its top-level object's walk; 0 when none.
std::int32_t FixUnitPosLookup(std::int32_t elemUnitPos, std::int32_t fixPos);
// The packed "Fix" value: groups of four tokens whose fourth is "type,kind,face",
// at most four. Lines go to out. 1 when read to the end marker or to a group
// that is not three items; 0 for a group cut short or a value without its end
// marker (the lines read stay).
int FixAttrParse(const char* value, std::size_t size, std::vector<FIX_ROW>* out);

// --- the panel ---

class PANEL_RECORD : public virtual ELEM_RECORD {
 public:
  PANEL_RECORD();
  ~PANEL_RECORD() override;
  bool Read(ENT_HEADER* object) override;
  bool Write(MODEL_DB* db) override;

  double Dir = 0;
  double Thickness = 0;
  std::uint8_t CurvePath = 0;
  std::int16_t MajorPlace = 0;
  std::int32_t FormType = 0;
  std::uint8_t IsParametric = 1;
  std::string FigurPiece;
  double Length = 0, Width = 0, PlaneLength = 0, PlaneWidth = 0;

  std::vector<FIX_ROW> fixes;
  std::vector<BUTT_ROW> butts;
  std::vector<PATH_ROW> paths;
  std::vector<DECOR_ROW> decors;
  std::vector<SLOT_ROW> slots;
  std::vector<CUT_ROW> cuts;
  // The parameters the contour and slot rows share.
  std::vector<PARAM_ROW> path_params;
};

bool PanelLoadFromDesc(PANEL_RECORD* record, PanelDesc* desc);
bool PanelDescParamsAdd(PANEL_RECORD* record, PanelDesc* desc);
// One contour row a loop of the panel's outline, with the works its sides carry.
bool PanelPathsFromDesc(PANEL_RECORD* record, PanelDesc* desc);
// The slot rows of the description's slots, placed where their operations are.
bool PanelSlotsFromCuts(PANEL_RECORD* record, PanelDesc* desc);
bool PanelFixesFromDesc(PANEL_RECORD* record, PanelDesc* desc);
bool PanelFixesFromAttr(PANEL_RECORD* record, ENT_HEADER* object);
// The "FurnPath" sub-object's contour; a panel without one has none.
bool PanelPathFromFurnPath(PANEL_RECORD* record, ENT_HEADER* object);
// The butts of the "FRZTRC" text: four groups of seven, one a side.
bool PanelButtsFromAttr(PANEL_RECORD* record, ENT_HEADER* object);
