// The description a furniture element (panel, straight or bent profile,
// balustrade) carries in its blob: the parameters it was built from, unpacked
// into one record, edited, packed back and built again.
//
// A description is a value its holder owns; for panels it holds a panel part
// (PanelDesc) that ElemDescFree releases on every path, also after a failed
// read. Failures answer 0 silently; callers report them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/guid.h"
#include "furniture/panels/panel_desc.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

// A catalogue object id: 16-byte GUID and a 4-byte kind word.
using ObjId = std::array<std::uint8_t, 20>;
// The same id as the catalogue bridge takes it, and back.
inline OID oid_of(const ObjId& id) {
  OID o;
  std::memcpy(&o, id.data(), sizeof o);
  return o;
}
inline ObjId obj_id_of(const OID& id) {
  ObjId o;
  std::memcpy(o.data(), &id, sizeof id);
  return o;
}

constexpr std::uint16_t ELEM_BLOB_VERSION = 60;
enum : std::int32_t {
  ELEM_NONE = 0,
  ELEM_PANEL = 1,
  ELEM_PROFILE = 2,
  ELEM_BENT_PROFILE = 3,
  ELEM_BALUSTRADE = 4,
};
// The blob's L by kind (index 1..4).
constexpr std::uint16_t ELEM_BLOB_LENGTHS[5] = {0, 926, 142, 158, 218};
constexpr int ELEM_CUT_NAMES = 4, ELEM_CUT_NAME_SIZE = 64;

// A profile attached to a side or corner (81 bytes).
enum : std::uint8_t { ATTACH_PROFILE = 0x01, ATTACH_SHAPE = 0x04 };
struct ElemAttach {
  std::uint8_t flags = 0;
  ObjId profile{};
  ObjId colour{};
  std::array<std::uint8_t, 40> extra{};  // its last i32 the extra shape's id
  bool operator==(const ElemAttach&) const = default;
};
struct ElemSide {
  double value = 0;  // the side's bow
  ElemAttach attach;
  bool operator==(const ElemSide&) const = default;
};
struct ElemCornerCut {
  std::int32_t type = 0;
  double v[4] = {0, 0, 0, 0};
  bool operator==(const ElemCornerCut&) const = default;
};
struct ElemCorner {
  ElemCornerCut cut;
  ElemAttach attach;
  bool operator==(const ElemCorner&) const = default;
};
// An end record (36 bytes): mitre flag (1 cut), cut angle in radians, rest zero.
struct ElemEnd {
  std::int32_t mitre = 0;
  double angle = 0;
  std::array<std::uint8_t, 24> rest{};
  bool operator==(const ElemEnd&) const = default;
};

struct ElemPanelBlock {
  ObjId material{};
  double sizes[4] = {0, 0, 0, 0};  // length, width, third, fourth
  std::int32_t panel_int = 0;
  ElemSide sides[4];
  ElemCorner corners[4];
  std::vector<std::uint8_t> work;  // not stored
  char cut_names[ELEM_CUT_NAMES][ELEM_CUT_NAME_SIZE] = {};
};
struct ElemProfileBlock {  // kinds 2 and 3
  ObjId profile{};
  ObjId second{};  // run time only
  ElemEnd start, finish;
  double length = 0;                 // kind 2
  double arc[3] = {0, 0, 0};         // kind 3
};
struct ElemRailBlock {  // kind 4
  ObjId material{};
  double dims[10] = {};
  std::int32_t run_form = 0;
  ElemEnd start, finish;
};

struct ElemDesc {
  std::int32_t kind = 0;
  std::int32_t sub_kind = 0;
  ObjId element{};
  D_POINT reference{};  // never stored
  std::int32_t common_int = 0;
  double common_real = 0;
  ElemPanelBlock panel;
  ElemProfileBlock profile;
  ElemRailBlock rail;
  std::int16_t editing = 0;
  std::int32_t filled = 0;
  // Set by the caller of the long-element dialogs: they ask for the size. Never stored.
  std::int32_t ask_size = 0;
  PanelDesc panel_part;
};

// The builders by kind; kind 2 here, the others fill theirs when they come.
// Each gives the new object without its blob, or null.
struct ElemBuilders {
  ENT_HEADER* (*panel)(ElemDesc* d);
  ENT_HEADER* (*profile)(ElemDesc* d);
  ENT_HEADER* (*bent)(ElemDesc* d);
  ENT_HEADER* (*balustrade)(ElemDesc* d);
  // The panel finishing step after a panel is built (also with none).
  ENT_HEADER* (*panel_finish)(ElemDesc* d, ENT_HEADER* made);
};
extern ElemBuilders elem_builders;

int IsObjElemDescBlob(const ENT_HEADER* object);
int ElemDescFromObject(ENT_HEADER* object, ElemDesc* d, int shared);
int ElemDescToBlob(ENT_HEADER* object, const ElemDesc* d);
ENT_HEADER* ElemDescToObject(ElemDesc* d);
void ElemDescFree(ElemDesc* d);
void ElemDescReset(ElemDesc* d);
// A whole copy that shares nothing with its source: every field, and of the
// panel part its values, its own copies of the item arrays and of the
// section record (its uses taken, its body copied). What the target held is
// released first.
void ElemDescCopy(ElemDesc* to, const ElemDesc& from);
void ElemPanelBlockClear(ElemPanelBlock* b);
void ElemPanelBlockRelease(ElemPanelBlock* b);
ENT_HEADER* ElemWrapInGroup(ENT_HEADER* body, const ElemDesc* d);

// The description the element commands and dialogs edit.
extern ElemDesc CurElemDesc;

// Named fields at the byte positions of the packed record that the macro
// built-ins address, and the band fields of the panel work area.
struct ElemField {
  const char* name;
  std::int32_t offset;
  std::int32_t width;
};
// null past the table.
const ElemField* elem_field_at(std::int32_t offset);
const ElemField* elem_field_named(const char* name);
const ElemField* panel_work_field_at(std::int32_t offset);
