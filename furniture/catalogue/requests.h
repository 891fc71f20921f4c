// The bridge's typed requests: each fills the request items of its slot into
// a parameter block, calls the slot of OBdbFunc, unpacks the answers by code
// into the caller's record, frees the block with the slot's allocator and
// writes its protocol lines. A null id asks no slot: the material, detail and
// colour requests answer with their standard records.
//
// Results: 1 answered, 0 NAK (empty slot, 0 result, unknown command); on NAK
// the output record stays zero-filled. DbBridgeAction and DbBridgeNotify
// return the slot's own value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/params/unipar.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/obdb.h"

struct DB_REQUEST {
  std::int32_t command;
  std::int32_t argument;
  double number_a, number_b;
  OID ids[5];
  DB_LIST_ANSWER* list;  // a list request's answer; freed with DbBridgeFreeAnswer
  char text[256];
};

struct DB_SHEET_DETAILS {
  OID id;
  std::int32_t kind;
  char name[256];
  double d1, d2, d3;
};
struct DB_PROFILE_DETAILS {
  OID id;
  std::int32_t kind;
  char name[256];
  std::int32_t type;
  char file_name[256];
  double values[6];  // 2009..2014
  double sizes[3];   // 2006..2008
};
struct DB_BALUSTER_DETAILS {
  OID id;
  std::int32_t kind;
  char name[256];
  double values[10];
  std::int32_t value14;
};

// The painter a colour's parameter set is reset for when the caller's is not
// one of the module's painters.
constexpr int DB_DEFAULT_PAINTER = 1009;

int DbBridgeGetMaterial(DB_MATERIAL_INFO* m, const OID* id, int kind);
// Material commands 1..4 (request->command); lists go to request->list.
int DbBridgeCommand(DB_MATERIAL_INFO* m, DB_REQUEST* request);
// Long commands 0..3.
int DbBridgeRequestLong(DB_LONG_INFO* l, DB_REQUEST* request);
// Angle-cover commands 0..2.
int DbBridgeRequestList(DB_ANGLE_COVER* c, DB_REQUEST* request);
// Group choice of a list kind (0 long elements, 1 materials, 2 bands, 4
// colours): code 1 chooses one starting from group, 1 with it in out; code 2
// releases group. 0 when the back end has no group chooser or refused.
int DbBridgeGroupRequest(int* out, int list_kind, int code, int group);
int DbBridgeGetSheetMaterial(DB_SHEET_DETAILS* d, const OID* id);
int DbBridgeGetProfile(DB_PROFILE_DETAILS* d, const OID* id);
int DbBridgeGetBalusterMaterial(DB_BALUSTER_DETAILS* d, const OID* id);
int DbBridgeGetColor(DB_COLOR_INFO* c, const OID* id, int painter);
// The slot's result; the value itself when the slot is empty.
int DbBridgeNotify(int value);
// b in 0..2 only; numeric answer 4 goes into id_out's number when given.
int DbBridgeAsk3(OID* id_out, int a, int b, int c);
// Mode 0: text; mode 1: number and text, the name into name_out (50 characters).
int DbBridgeCategory(int mode, const char* text, std::int32_t* number, char name_out[51]);
int DbBridgeValueByCode(int code, char text[256], std::int32_t* kind_out);
// The two texts of the article export (each only when given).
int DbBridgeArtExport(std::string* message, std::string* command);
// Slot 20 with the caller's arrays (each at least one element): the slot's
// value, -1 without the slot, -21 / -22 when the answer holds another count.
int DbBridgeAction(int action, std::vector<_NumUniPar>* numbers, std::vector<_StrUniPar>* texts);

int DbBridgeGetLongById(DB_LONG_INFO* l, const OID* id);
int DbBridgeGetLongOtherWidth(DB_LONG_INFO* l, const OID* id, double width);
int DbBridgeGetAngleCoverByNumber(DB_ANGLE_COVER* c, std::int32_t number);

// The name of the first panel-list entry with that (non-zero) key; 0 and an
// empty name without one.
int PanelListNameByKey(char name_out[256], std::int32_t key);
