// The fixing catalogue: dBase tables beside the catalogue database that say
// what each fixing kind consists of (HLFIX), the drill holes and hardware
// models (HLHOLE), the rules spreading a fixing along a panel edge (HLORDER)
// and the position tables of table-driven rules. They are loaded once per
// catalogue connection into one process-wide record, read by the fixing
// placement and the dialogs, and freed when the connection ends.
//
// Failures: LoadFixingTables reports every problem through the message
// service and answers 0; a failed load leaves no tables when one of the three
// main arrays is missing. The lookups answer null / 0 when nothing is loaded
// or nothing matches; they never report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ENT_HEADER;
struct OMOD_WALK;
struct _HINGE_USTFURN;

// One element of one fixing kind (a row of HLFIX joined with its name).
struct OBFIX_FIX {
  std::int32_t HFID = 0;                   // fixing kind id
  std::string name;                        // display name; empty when the name column is not text
  std::int32_t HFIDH = 0;                  // hole id (OBFIX_HOLE::HLID) this element drills or sets
  double HFX = 0, HFY = 0, HFZ = 0;        // offset along the edge, across the thickness, into the panel
  std::int32_t HFB = 0;                    // order id (OBFIX_ORDER::HOID); one placement group per HFB within a kind
  std::int32_t HFC = 0, HFD = 0, HFE = 0;  // kept, not interpreted
};

// One placement rule (a row of HLORDER).
struct OBFIX_ORDER {
  std::int32_t HOID = 0;
  std::int32_t HOType = 0;  // 1 count, 2 step, 3 position table, 4 ends and between, 5/6 macro
  double HOLLeft = 0, HOLRight = 0;
  double HOLStep = 0;
  double HONumb = 0;              // count (1), largest spacing (2) or largest gap (4)
  std::int32_t HOMarg = 0;        // four decimal option digits
  std::string HOTable;            // position table (3) or macro file (5, 6); empty when not text
  std::int32_t table_number = 0;  // type 3: its table in FixingTables::tables (1, 2, ...); 0 none
};

// One drill hole or hardware piece (a row of HLHOLE joined with its material).
struct OBFIX_HOLE {
  std::int32_t HLID = 0;
  double HLD1 = 0, HLH1 = 0;           // first diameter and depth
  double HLD2 = 0, HLH2 = 0;           // second diameter and depth
  double HLKY = 0, HLY = 0;            // across the thickness: HLKY * thickness + HLY
  double HLKZ = 0, HLZ = 0;            // into the panel: HLKZ * thickness + HLZ
  double HLAlf = 0;                    // rotation about the edge, degrees
  std::int32_t HLFix = 0;              // hardware material code (the price table's COD)
  std::string material_name;           // empty when absent
  std::string model_file;              // scene file of the piece, relative to the folder; empty when absent
  ENT_HEADER* loaded_model = nullptr;  // loaded on first use by the placement; owned here
};

constexpr int OBFIX_POSITIONS = 6;

// One row of a position table.
struct OBFIX_TABLE {
  std::int32_t table_number = 0;
  double TLength = 0;                       // edge length from which the row applies
  std::int32_t KOTV = 0;                    // positions used, 1..6
  std::int32_t NOTV[OBFIX_POSITIONS] = {};  // hole id of each position
  double X[OBFIX_POSITIONS] = {}, Y[OBFIX_POSITIONS] = {}, Z[OBFIX_POSITIONS] = {};
};

struct FixingTables {
  std::string folder;               // the catalogue database's folder, with its separator
  std::vector<OBFIX_FIX> fixes;     // by HFID, then HFIDH
  std::vector<OBFIX_HOLE> holes;    // by HLID ascending
  std::vector<OBFIX_ORDER> orders;  // by HOID
  std::vector<OBFIX_TABLE> tables;  // position tables one after the other, each by TLength
};

// The loaded set, or null.
FixingTables* fixing_tables();
// 1 when a set is loaded.
int FixingTablesLoaded();

// Loads the set from the catalogue settings' folder and price-list code. 1 when
// a set is loaded or the folder has none of the three main tables (nothing is
// loaded, nothing shown); 0 after a reported failure. An earlier set is freed
// first.
int LoadFixingTables();
// models_only 1: destroys the loaded hardware models and keeps the tables;
// 0: frees everything and clears the process-wide set.
void FreeFixingTables(int models_only);

// The name of the first row of the kind (kind 0 never matches): 1 with the name
// (at most 255 characters), else 0 with it emptied.
int FixingKindName(std::int32_t kind, std::string* name);
// Every kind once, in ascending HFID, with its name.
struct FIXING_KIND {
  std::int32_t kind = 0;
  std::string name;
};
std::vector<FIXING_KIND> FixingKindList();
// The hole / order of that id, or null.
OBFIX_HOLE* FixingHoleById(std::int32_t id);
OBFIX_ORDER* FixingOrderById(std::int32_t id);
// The rows of position table `number` (empty when there is none).
std::span<const OBFIX_TABLE> FixingTableRows(std::int32_t number);

// The hinge fitting table (loaded by the hinge placement): emptied.
void FreeHingeFittingTable();
// The search order of the table's rows, CompareHingeFitting, is the table's
// own (furniture/model/ust_furn.h).
// Walk callback: clears the remembered object (walk user[0]) when the object
// is that one and is a carrier (placement flags 0x2000000). Always goes on (1).
int ForgetHingeObject(ENT_HEADER* object, OMOD_WALK* walk);

// The set's loading and freeing at the catalogue connection's ends, the
// module's freeing hooks and the fixing page's type list.
void fixing_tables_install();
void fixing_tables_uninstall();
