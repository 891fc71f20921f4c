// The room's in-memory records: the wall record `ParamSet` with its openings
// (`WALL_OPENING`), the standard-room parameters `ROOM_PARAMS`, and the two
// data blocks in which walls and openings keep their values inside the scene
// and its files (`WALL_DATA`, 54 bytes; `OPENING_DATA`, 64 bytes; both
// little-endian and packed, each beginning with the count of the bytes that
// follow and the element kind).
//
// Commands, dialogs and builders never change wall objects directly: they
// unpack a wall into a `ParamSet`, change it and build the wall again.
//
// Failure: allocation failures end the program as the core allocator does.
// Reading a data block that is missing, too short or of another kind answers 0
// and leaves the record's values zeroed; `ParamSetFindOpening` answers -100
// when no opening has the number.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/params/mapset.h"

struct ENT_HEADER;

// Room element kinds: the second 16-bit word of an element's data block.
enum RoomKind : int {
  RK_WALL = 101,
  RK_WALL_PIECE = 102,
  RK_WINDOW = 103,
  RK_WINDOW_BODY = 104,
  RK_WINDOW_BODY2 = 105,
  RK_DOOR = 106,
  RK_DOOR_BODY = 107,
  RK_DOOR_BODY2 = 108,
  RK_BAY = 109,
  RK_BAY_BODY = 110,
  RK_LUG = 111,
  RK_LUG_BODY = 112,
  RK_COLUMN = 113,
  RK_FLOOR = 114,
  RK_CEILING = 116,
};

// Looks of the room's walls, floor and ceiling: their mapper codes.
constexpr int ROOM_LOOKS_FLOOR = 1001;
constexpr int ROOM_LOOKS_CEILING = 1002;
constexpr int ROOM_LOOKS_WALL = 1003;

constexpr int WALL_DATA_SIZE = 54;
constexpr int OPENING_DATA_SIZE = 64;
// `ParamSetFindOpening`'s answer when no opening has the number.
constexpr int OPENING_NOT_FOUND = -100;

// 1 for the kinds a wall's openings carry: 103, 106, 109 and 111.
int IsOpeningKind(int kind);
// The item of the kind-name list (text 29104): 0 wall .. 5 column, 6 other.
int RoomKindNameItem(int kind);
// The entry of the opening defaults for a kind: 0 window (103..105), 2 bay
// (109, 110), 3 lug (111, 112), 4 column (113), 1 door (every other kind).
int OpeningDefaultsIndex(int kind);
// The text shown when no element of a kind is found; 0 for kinds without one.
int RoomKindMissingText(int kind);

// One opening of a wall. It occupies the box from position to position +
// width along the wall, offset to offset + depth across it (the axis of
// `SidePlace`) and elevation to elevation + height upwards.
struct WALL_OPENING {
  std::int32_t kind;      // 103, 106, 109 or 111; -1 an item the builders skip
  double width;
  double height;
  double depth;
  std::int32_t reserved;  // kept in the data block
  double position;
  double elevation;
  double offset;
  std::int32_t number;    // the key of ParamSetFindOpening
  std::int32_t proto_id;  // 0 none
  char* proto_info;       // owned (VMalloc); the opening's prototype text, null none
  char name[256];         // in the opening defaults: the kind's prototype library path
};

// Window, bay and lug kinds take that kind, 1000 x 900 x 100; any other kind
// makes a door, 106, 900 x 1900 x 200. Position 100, the rest 0, no text.
// The item is taken as holding nothing (its text is not freed).
void WallOpeningInit(WALL_OPENING* item, int kind);
// Frees dst's text first, then copies src with its own copy of the text.
void WallOpeningCopy(WALL_OPENING* dst, const WALL_OPENING* src);
void WallOpeningFree(WALL_OPENING* item);

// The wall record. Values default to a 300 thick, 2700 high wall with its
// border band from 1100 to 1300; the openings and the looks are owned.
class ParamSet {
 public:
  ParamSet();
  ~ParamSet();
  ParamSet(const ParamSet&) = delete;
  ParamSet& operator=(const ParamSet&) = delete;

  double Thickness;
  double HWall;
  double BorderPlace;
  double BorderHeight;
  std::int16_t SidePlace;  // 0 body from 0 to +t across, 1 centred, 2 from -t to 0
  std::int16_t NumLayer;
  std::int16_t Hidden;
  std::int32_t WallNo;
  double length;
  ENT_HEADER* source;  // the wall the record was read from; transient
  BARR openings;       // of WALL_OPENING
  MAPSET looks;
  std::int32_t organiser;  // 1 the looks button opens the organiser's mapper dialog

  int opening_count() const { return openings.count; }
  WALL_OPENING* opening(int i) const { return static_cast<WALL_OPENING*>(barr_at(&openings, i)); }
  // Appends a copy of the item (its text copied); the new item.
  WALL_OPENING* add_opening(const WALL_OPENING& item);
};

ParamSet* ParamSetNew();
// The constructor's values, the openings freed and the looks emptied.
void ParamSetInit(ParamSet* record);
// The values and the looks; dst keeps its own openings.
void ParamSetCopy(ParamSet* dst, const ParamSet* src);
// Frees each opening's text, the openings and the looks; the values stay.
void ParamSetFreeOpenings(ParamSet* record);
// 0-based index of the first opening numbered key; OPENING_NOT_FOUND.
int ParamSetFindOpening(const ParamSet* record, std::int32_t key);

// Unpacks a wall: zeroes the record, sets the source, reads WALL_DATA and,
// with withOpenings, appends the wall's members of kinds 103, 106, 109 and
// 111 in member order. 1, or 0 when the wall carries no wall data block (the
// openings are read all the same).
int ParamSetFromWall(ENT_HEADER* wall, ParamSet* dst, int withOpenings);
// The same with openings, then the wall's face looks into the record.
int ParamSetFromWallWithLooks(ENT_HEADER* wall, ParamSet* dst);

// Replaces the object's data block by the record's WALL_DATA.
void WallDataWrite(ENT_HEADER* wall, const ParamSet* record);
// Replaces the object's data block by the item's OPENING_DATA.
void OpeningDataWrite(ENT_HEADER* opening, const WALL_OPENING* item);
// The inverse of OpeningDataWrite (frees the item's text first). With a
// prototype id, the last member carrying a `$ProtoInfo` text gives the item's
// text. 1, or 0 when the object has no opening data block (the item is then
// an all-zero item of kind -1).
int OpeningDataRead(const ENT_HEADER* opening, WALL_OPENING* item);

// Packing into and out of bytes (size WALL_DATA_SIZE / OPENING_DATA_SIZE).
void WallDataPack(const ParamSet* record, std::uint8_t* out);
int WallDataUnpack(const std::uint8_t* block, ParamSet* record);
void OpeningDataPack(const WALL_OPENING* item, std::uint8_t* out);
int OpeningDataUnpack(const std::uint8_t* block, WALL_OPENING* item);

// Fits one opening to the record's thickness and `SidePlace`: windows and
// doors fill the thickness, a bay keeps to its face, a lug stands out of one.
void RefitOpening(const ParamSet* record, WALL_OPENING* item);
// Refits every opening after the wall's side place or thickness changed.
void ParamSetRefitOpenings(ParamSet* record, int oldSidePlace, double oldThickness);

// The standard-room parameters; each field's option code in its comment.
struct ROOM_PARAMS {
  ROOM_PARAMS();
  ~ROOM_PARAMS();
  ROOM_PARAMS(const ROOM_PARAMS&) = delete;
  ROOM_PARAMS& operator=(const ROOM_PARAMS&) = delete;

  double side[4]{};        // 1..4
  double diagonal = 0;     // 5: from the end of side 1 to the end of side 3
  double HWall = 0;        // 6
  double BorderPlace = 0;  // 14
  double BorderHeight = 0; // 15
  double length150 = 0;    // 12: stored and edited only
  double Thickness = 0;    // 7
  std::int16_t SidePlace = 0;  // 8
  std::int16_t NumLayer = 0;   // 13
  std::uint16_t HideType = 0;  // 9: bits 0..3 hide walls 1..4, 0x10 the ceiling, 0x20 the floor
  std::int32_t shape = 0;      // 10: 0 rectangle, 1 quadrilateral
  double* hang_levels = nullptr;  // 11, owned (VMalloc)
  std::int32_t hang_count = 0;
  std::int32_t organiser = 0;     // 16
  std::int32_t wall_contact = 0;  // 17
  MAPSET wall_looks{};
  MAPSET floor_looks{};
  MAPSET ceiling_looks{};
};

// The defaults (frees what the record held). Bare: no hanging levels and
// looks of no kind; else levels 1500 and 1700 and the looks' kinds.
void RoomParamsInit(ROOM_PARAMS* room, int bare);
// The full defaults.
void RoomParamsReset(ROOM_PARAMS* room);
// Frees the hanging levels and the looks; the values stay.
void RoomParamsFree(ROOM_PARAMS* room);
// Everything, the looks included.
void RoomParamsCopy(ROOM_PARAMS* dst, const ROOM_PARAMS* src);
// All but the looks (the hanging levels copied).
void RoomParamsCopyValues(ROOM_PARAMS* dst, const ROOM_PARAMS* src);
// 1 for codes 1 to 17, 0 for any other (nothing changed).
int RoomParamsSetByCode(ROOM_PARAMS* room, int code, double value);
using RoomParamsReportFn = void (*)(int code, double value, void* user);
// One call per field that differs from the bare defaults (every field when
// all is set), codes 1..10, each hanging level under 11, then 12..17.
void RoomParamsReport(const ROOM_PARAMS* room, RoomParamsReportFn callback, int all, void* user);
// The index the value had or got.
int RoomParamsAddHangLevel(ROOM_PARAMS* room, double value);
// The hanging levels replaced by copies of these (none for count 0).
void RoomParamsSetHangLevels(ROOM_PARAMS* room, const double* levels, int count);

// The wall template values and looks from the standard-room parameters;
// Hidden, WallNo and length 0 and no openings.
void ParamSetFromRoomParams(ParamSet* dst, const ROOM_PARAMS* room);
