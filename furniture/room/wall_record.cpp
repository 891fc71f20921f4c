// The wall record, its openings, the standard-room parameters and the two
// data blocks of walls and openings.
#include "furniture/room/wall_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/attr_values.h"
#include "scene/attr/sys_attrs.h"

namespace {

// Little-endian fields of the data blocks, one at a time.
class WallBlockOut {
 public:
  explicit WallBlockOut(std::uint8_t* p) : p_(p) {}
  // Only the low 16 bits are kept: -1 is written as FF FF and reads back as -1, but 70000 would
  // come back as 4464.
  WallBlockOut& i16(int v) { return bytes(static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)), 2); }
  WallBlockOut& i32(std::int32_t v) { return bytes(static_cast<std::uint32_t>(v), 4); }
  // The bit pattern is copied, not converted, so a value comes back from WallBlockIn exactly as it
  // was.
  WallBlockOut& f64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    return bytes(u, 8);
  }

 private:
  // Shifting puts the low byte first whatever the byte order of the machine: 0x0123 as two bytes
  // gives 23 01. No end is checked, so the buffer must hold the sum of the fields written.
  WallBlockOut& bytes(std::uint64_t u, int n) {
    for (int i = 0; i < n; ++i) *p_++ = static_cast<std::uint8_t>(u >> (8 * i));
    return *this;
  }
  std::uint8_t* p_;
};

// The mirror of WallBlockOut. The fields carry no tags, so they must be read in the order and
// widths in which they were packed.
class WallBlockIn {
 public:
  explicit WallBlockIn(const std::uint8_t* p) : p_(p) {}
  std::int16_t i16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes(2))); }
  std::int32_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes(4))); }
  double f64() {
    const std::uint64_t u = bytes(8);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }

 private:
  // Reads on without knowing where the block ends; the unpack routines compare the stored length
  // before they make a reader.
  std::uint64_t bytes(int n) {
    std::uint64_t u = 0;
    for (int i = 0; i < n; ++i) u |= static_cast<std::uint64_t>(*p_++) << (8 * i);
    return u;
  }
  const std::uint8_t* p_;
};

// The length a block says it has after its first word, and its kind.
int wall_blob_length(const std::uint8_t* b) { return b ? (b[0] | b[1] << 8) : 0; }
// Has no null test of its own. Callers ask wall_blob_length first, which is 0 for a null block and
// so stops them before they get here.
int wall_blob_kind(const std::uint8_t* b) { return static_cast<std::int16_t>(b[2] | b[3] << 8); }

// The object owns its block. The new one is filled before the old one is freed, so bytes may even
// point into the old block.
void wall_replace_blob(ENT_HEADER* object, const std::uint8_t* bytes, int size) {
  auto* blob = static_cast<std::uint8_t*>(VMalloc(size));
  std::memcpy(blob, bytes, static_cast<std::size_t>(size));
  if (object->blob) VFree(object->blob);
  object->blob = blob;
}

// A prototype text is a plain text or a list of lines (0x01, each line with
// its NUL, 0x01): copied whole, with a NUL behind it either way.
char* proto_text_dup(const void* text, std::int32_t size) {
  auto* copy = static_cast<char*>(VMalloc(size + 1));
  std::memcpy(copy, text, static_cast<std::size_t>(size));
  return copy;
}
// The size includes the closing NUL: "AB" gives 3. A list of lines has a NUL inside after each
// line, where strlen would stop, so it is measured as an attribute value; if that fails, the plain
// length is used.
std::int32_t proto_text_size(const char* text) {
  if (text[0] != 1) return static_cast<std::int32_t>(std::strlen(text)) + 1;
  const std::int32_t n = attr_value_measure(ATTR_LINES, text, ATTR_VALUE_MAX);
  return n > 0 ? n : static_cast<std::int32_t>(std::strlen(text)) + 1;
}

// Only these three types are read as COMPOSITE_DATA here; for any other object the answer is null
// and callers treat it as having no members.
const ENT_LIST* wall_members_of(const ENT_HEADER* object) {
  if (object->type != OT_GROUP && object->type != OT_PATH && object->type != OT_PANEL) return nullptr;
  return &ent_data_as<COMPOSITE_DATA>(object)->members;
}

// Each opening owns its prototype text, so the texts go before the array that holds them. The
// array is then set up again and can take new openings.
void wall_openings_reset(BARR* openings) {
  for (std::int32_t i = 0; i < openings->count; ++i) WallOpeningFree(static_cast<WALL_OPENING*>(barr_at(openings, i)));
  barr_free(openings);
  barr_init(openings, sizeof(WALL_OPENING));
}

// Sets the plain values only; openings and looks are left to the caller. The border band runs from
// 1100 to 1300 in a wall 2700 high.
void wall_set_defaults(ParamSet* r) {
  r->Thickness = 300;
  r->HWall = 2700;
  r->BorderPlace = 1100;
  r->BorderHeight = 200;
  r->SidePlace = 0;
  r->NumLayer = 1;
  r->Hidden = 0;
  r->WallNo = 0;
  r->length = 0;
  r->source = nullptr;
  r->organiser = 1;
}

// The old array is freed before the new one is copied, so levels must not point into this room's
// own array. A count of 0 or less leaves no array at all.
void room_set_hang_levels(ROOM_PARAMS* room, const double* levels, std::int32_t count) {
  mem_free_null(&room->hang_levels);
  room->hang_count = 0;
  if (count <= 0) return;
  room->hang_levels = static_cast<double*>(mem_dup(levels, count * static_cast<std::int32_t>(sizeof(double))));
  room->hang_count = count;
}

// Copies everything but the three sets of looks, which RoomParamsCopy adds. Copying a room onto
// itself must stop here, since setting the hang levels would free the very array being copied.
void room_copy_values(ROOM_PARAMS* dst, const ROOM_PARAMS* src) {
  if (dst == src) return;
  for (int i = 0; i < 4; ++i) dst->side[i] = src->side[i];
  dst->diagonal = src->diagonal;
  dst->HWall = src->HWall;
  dst->BorderPlace = src->BorderPlace;
  dst->BorderHeight = src->BorderHeight;
  dst->length150 = src->length150;
  dst->Thickness = src->Thickness;
  dst->SidePlace = src->SidePlace;
  dst->NumLayer = src->NumLayer;
  dst->HideType = src->HideType;
  dst->shape = src->shape;
  room_set_hang_levels(dst, src->hang_levels, src->hang_count);
  dst->organiser = src->organiser;
  dst->wall_contact = src->wall_contact;
}

// The double field behind codes 1..7, 12, 14 and 15; null for the others.
template <typename Room>
auto room_double_field(Room* room, int code) -> decltype(&room->diagonal) {
  // Room is deduced as const or not, so one table serves both reading in room_report_value and
  // writing in RoomParamsSetByCode. Codes 1 to 4 are side[0] to side[3].
  switch (code) {
    case 1: case 2: case 3: case 4: return &room->side[code - 1];
    case 5: return &room->diagonal;
    case 6: return &room->HWall;
    case 7: return &room->Thickness;
    case 12: return &room->length150;
    case 14: return &room->BorderPlace;
    case 15: return &room->BorderHeight;
    default: return nullptr;
  }
}

// The value reported under a code other than 11.
double room_report_value(const ROOM_PARAMS* room, int code) {
  // The code must be one of 1..17 other than 11: for anything else room_double_field answers null,
  // and the default branch reads through its answer.
  switch (code) {
    case 8: return room->SidePlace;
    case 9: return room->HideType;
    case 10: return room->shape;
    case 13: return room->NumLayer;
    case 16: return room->organiser;
    case 17: return room->wall_contact;
    default: return *room_double_field(room, code);
  }
}

// These kinds go through the whole wall, so both refit routines set their depth to the thickness.
bool opening_is_through(int kind) { return kind == RK_WINDOW || kind == RK_DOOR; }

}  // namespace

int IsOpeningKind(int kind) {
  return kind == RK_WINDOW || kind == RK_DOOR || kind == RK_BAY || kind == RK_LUG ? 1 : 0;
}

int RoomKindNameItem(int kind) {
  switch (kind) {
    case RK_WALL: return 0;
    case RK_WINDOW: return 1;
    case RK_DOOR: return 2;
    case RK_BAY: return 3;
    case RK_LUG: return 4;
    case RK_COLUMN: return 5;
    default: return 6;
  }
}

int OpeningDefaultsIndex(int kind) {
  // A range test: every code from RK_WINDOW to RK_WINDOW_BODY2 counts as a window. Doors and all
  // kinds not named here share index 1.
  if (kind >= RK_WINDOW && kind <= RK_WINDOW_BODY2) return 0;
  if (kind == RK_BAY || kind == RK_BAY_BODY) return 2;
  if (kind == RK_LUG || kind == RK_LUG_BODY) return 3;
  if (kind == RK_COLUMN) return 4;
  return 1;
}

int RoomKindMissingText(int kind) {
  switch (kind) {
    case RK_WALL: return 29014;
    case RK_WINDOW: return 29043;
    case RK_DOOR: return 29042;
    case RK_BAY: return 29044;
    case RK_LUG: return 29045;
    default: return 0;
  }
}

// Overwrites the item without freeing, so it must not own a prototype text at this point;
// WallOpeningFree comes first for a used one.
void WallOpeningInit(WALL_OPENING* item, int kind) {
  std::memset(item, 0, sizeof *item);
  // Any kind other than these three, unknown ones included, turns into a door.
  if (kind == RK_WINDOW || kind == RK_BAY || kind == RK_LUG) {
    item->kind = kind;
    item->width = 1000;
    item->height = 900;
    item->depth = 100;
  } else {
    item->kind = RK_DOOR;
    item->width = 900;
    item->height = 1900;
    item->depth = 200;
  }
  item->position = 100;
}

// dst must already be a valid opening, zeroed or filled, because its old text is freed first. For
// dst equal to src that would destroy the source, hence the early return.
void WallOpeningCopy(WALL_OPENING* dst, const WALL_OPENING* src) {
  if (dst == src) return;
  WallOpeningFree(dst);
  char* text = src->proto_info ? proto_text_dup(src->proto_info, proto_text_size(src->proto_info)) : nullptr;
  // Takes over the source's text pointer too; the next line puts the private copy in its place, so
  // the two items never share a text.
  std::memcpy(dst, src, sizeof *dst);
  dst->proto_info = text;
}

void WallOpeningFree(WALL_OPENING* item) { mem_free_null(&item->proto_info); }

ParamSet::ParamSet() : openings{}, looks{} {
  wall_set_defaults(this);
  barr_init(&openings, sizeof(WALL_OPENING));
  mapset_init(&looks, MAPSET_EMPTY_CODE);
}

ParamSet::~ParamSet() { ParamSetFreeOpenings(this); }

// The opening is copied together with its text, so the caller still owns item and frees it, as
// ParamSetFromWall does.
WALL_OPENING* ParamSet::add_opening(const WALL_OPENING& item) {
  if (!openings.element_size) barr_init(&openings, sizeof(WALL_OPENING));
  auto* added = static_cast<WALL_OPENING*>(barr_push(&openings, nullptr));
  WallOpeningCopy(added, &item);
  return added;
}

ParamSet* ParamSetNew() { return new ParamSet(); }

// For a record that has already been constructed: the resets release the openings and looks it
// holds.
void ParamSetInit(ParamSet* record) {
  wall_set_defaults(record);
  wall_openings_reset(&record->openings);
  mapset_reset(&record->looks, MAPSET_EMPTY_CODE);
}

// The openings are not copied; dst keeps those it has. source is copied as a bare pointer, so both
// records then name the same wall.
void ParamSetCopy(ParamSet* dst, const ParamSet* src) {
  if (dst == src) return;
  dst->Thickness = src->Thickness;
  dst->HWall = src->HWall;
  dst->BorderPlace = src->BorderPlace;
  dst->BorderHeight = src->BorderHeight;
  dst->SidePlace = src->SidePlace;
  dst->NumLayer = src->NumLayer;
  dst->Hidden = src->Hidden;
  dst->WallNo = src->WallNo;
  dst->length = src->length;
  dst->source = src->source;
  dst->organiser = src->organiser;
  mapset_copy(&dst->looks, &src->looks);
}

// Releases the looks as well as the openings, which is why the destructor needs nothing more.
void ParamSetFreeOpenings(ParamSet* record) {
  for (std::int32_t i = 0; i < record->openings.count; ++i) WallOpeningFree(record->opening(i));
  barr_free(&record->openings);
  mapset_free(&record->looks);
}

// The answer is the place in the array, counted from 0, not the number searched for; the first
// match wins.
int ParamSetFindOpening(const ParamSet* record, std::int32_t key) {
  for (int i = 0; i < record->opening_count(); ++i)
    if (record->opening(i)->number == key) return i;
  return OPENING_NOT_FOUND;
}

// The leading length does not count its own two bytes, hence the - 2. With the kind word the
// fields come to 54 bytes, and WallDataUnpack reads them in this same order. Openings, looks,
// source and organiser are not part of the block.
void WallDataPack(const ParamSet* r, std::uint8_t* out) {
  WallBlockOut(out)
      .i16(WALL_DATA_SIZE - 2)
      .i16(RK_WALL)
      .f64(r->Thickness)
      .f64(r->HWall)
      .i16(r->SidePlace)
      .i16(r->NumLayer)
      .i16(r->Hidden)
      .i32(r->WallNo)
      .f64(r->length)
      .f64(r->BorderPlace)
      .f64(r->BorderHeight);
}

int WallDataUnpack(const std::uint8_t* block, ParamSet* r) {
  // A block longer than needed is accepted and its tail ignored. On failure the record is left
  // untouched, so what the caller put there beforehand stands.
  if (wall_blob_length(block) < WALL_DATA_SIZE - 2 || wall_blob_kind(block) != RK_WALL) return 0;
  WallBlockIn in(block + 4);
  r->Thickness = in.f64();
  r->HWall = in.f64();
  r->SidePlace = in.i16();
  r->NumLayer = in.i16();
  r->Hidden = in.i16();
  r->WallNo = in.i32();
  r->length = in.f64();
  r->BorderPlace = in.f64();
  r->BorderHeight = in.f64();
  return 1;
}

// Comes to 64 bytes with the two leading words. The prototype text is not stored here;
// OpeningDataRead finds it on the opening's members.
void OpeningDataPack(const WALL_OPENING* item, std::uint8_t* out) {
  WallBlockOut(out)
      .i16(OPENING_DATA_SIZE - 2)
      .i16(item->kind)
      .f64(item->width)
      .f64(item->height)
      .f64(item->depth)
      .i32(item->reserved)
      .f64(item->position)
      .f64(item->elevation)
      .f64(item->offset)
      .i32(item->number)
      .i32(item->proto_id);
}

int OpeningDataUnpack(const std::uint8_t* block, WALL_OPENING* item) {
  if (wall_blob_length(block) < OPENING_DATA_SIZE - 2) return 0;
  // The kind is taken as it stands; unlike WallDataUnpack, this routine does not check it, so the
  // caller has to.
  item->kind = wall_blob_kind(block);
  WallBlockIn in(block + 4);
  item->width = in.f64();
  item->height = in.f64();
  item->depth = in.f64();
  item->reserved = in.i32();
  item->position = in.f64();
  item->elevation = in.f64();
  item->offset = in.f64();
  item->number = in.i32();
  item->proto_id = in.i32();
  return 1;
}

void WallDataWrite(ENT_HEADER* wall, const ParamSet* record) {
  std::uint8_t block[WALL_DATA_SIZE];
  WallDataPack(record, block);
  wall_replace_blob(wall, block, WALL_DATA_SIZE);
}

void OpeningDataWrite(ENT_HEADER* opening, const WALL_OPENING* item) {
  std::uint8_t block[OPENING_DATA_SIZE];
  OpeningDataPack(item, block);
  wall_replace_blob(opening, block, OPENING_DATA_SIZE);
}

// item must be zeroed or filled beforehand, since its text is freed first. When the block cannot
// be read, the item is left all zero but for kind -1.
int OpeningDataRead(const ENT_HEADER* opening, WALL_OPENING* item) {
  WallOpeningFree(item);
  std::memset(item, 0, sizeof *item);
  if (!OpeningDataUnpack(opening->blob, item)) {
    item->kind = -1;
    return 0;
  }
  const std::int32_t definition = sys_attrs_state.sys_attr_defs[SYS_ATTR_PROTO_INFO];
  const ENT_LIST* members = wall_members_of(opening);
  // Without a prototype, the attribute's definition or any members there is no text to look for,
  // and the item still counts as read.
  if (!item->proto_id || !definition || !members) return 1;
  for (const ENT_HEADER* m = members->first; m; m = m->links[0].next) {
    const std::int32_t value = obj_attr_find0(definition, m);
    if (!value) continue;
    std::uint8_t type = 0;
    std::int32_t size = 0;
    void* text = attr_value_copy(value, &type, &size);
    if (!text) continue;
    if (type == ATTR_LINES) {
      // A later member's text replaces an earlier one, so with several the last is kept. Texts of
      // a type other than ATTR_LINES are passed over.
      mem_free_null(&item->proto_info);
      item->proto_info = proto_text_dup(text, size);
    }
    VFree(text);
  }
  return 1;
}

// The values are cleared to 0 first, not set to the defaults, so an unreadable wall block leaves a
// record of zeros. The answer speaks for that block alone: openings are gathered even when it is
// 0.
int ParamSetFromWall(ENT_HEADER* wall, ParamSet* dst, int withOpenings) {
  wall_openings_reset(&dst->openings);
  mapset_reset(&dst->looks, MAPSET_EMPTY_CODE);
  dst->Thickness = dst->HWall = dst->BorderPlace = dst->BorderHeight = dst->length = 0;
  dst->SidePlace = dst->NumLayer = dst->Hidden = 0;
  dst->WallNo = 0;
  dst->organiser = 0;
  dst->source = wall;
  const int ok = WallDataUnpack(wall->blob, dst);
  const ENT_LIST* members = wall_members_of(wall);
  if (!withOpenings || !members) return ok;
  for (const ENT_HEADER* m = members->first; m; m = m->links[0].next) {
    // The length must cover at least the kind word before the kind is read. Members that are no
    // openings are skipped.
    if (wall_blob_length(m->blob) < 2 || !IsOpeningKind(wall_blob_kind(m->blob))) continue;
    WALL_OPENING item{};
    if (OpeningDataRead(m, &item)) dst->add_opening(item);
    // add_opening has made its own copy of the text, so this one is released whether or not the
    // item was added.
    WallOpeningFree(&item);
  }
  return ok;
}

int ParamSetFromWallWithLooks(ENT_HEADER* wall, ParamSet* dst) {
  // Must come before the looks are read, because it empties dst->looks.
  const int ok = ParamSetFromWall(wall, dst, 1);
  mapset_read_object(&dst->looks, wall);
  return ok;
}

void RefitOpening(const ParamSet* record, WALL_OPENING* item) {
  const double t = record->Thickness;
  const int kind = item->kind;
  if (opening_is_through(kind)) item->depth = t;
  else if (kind == RK_BAY && t <= item->depth) item->depth = t - 20;
  // Taken after the depth has been adjusted, as the offsets below are measured with the final
  // depth.
  const double d = item->depth;
  // The offset's present value tells the face, and the opening is set flush to it. With t 300 and
  // d 100 a far bay gets 200, 50 or -100 for sides 0, 1 and 2; a lug in front of the near face
  // gets -100, -250 or -400.
  switch (record->SidePlace) {
    case 0:
      if (kind == RK_BAY && item->offset > 0) item->offset = t - d;
      else if (kind == RK_LUG && item->offset > 0) item->offset = t;
      else if (kind == RK_LUG && item->offset < 0) item->offset = -d;
      break;
    case 1:
      if (opening_is_through(kind)) item->offset = -t / 2;
      else if (kind == RK_BAY && item->offset != -t / 2) item->offset = t / 2 - d;
      else if (kind == RK_LUG && item->offset > 0) item->offset = t / 2;
      else if (kind == RK_LUG && item->offset < 0) item->offset = -t / 2 - d;
      break;
    case 2:
      if (opening_is_through(kind)) item->offset = -t;
      else if (kind == RK_BAY && item->offset != -t) item->offset = -d;
      else if (kind == RK_LUG) item->offset = item->offset < -geo_tolerance ? -t - d : 0;
      break;
    default:
      break;
  }
}

// Works in two steps: the opening is placed for the old side with the new thickness, then moved by
// the distance between the near faces, which lie at 0, -t/2 and -t for sides 0, 1 and 2. With t
// 300 a far bay of depth 100 going from side 0 to 1 gets 200, then 50.
void ParamSetRefitOpenings(ParamSet* record, int oldSide, double oldThickness) {
  const double t = record->Thickness;
  const double h = t / 2;
  const int s = record->SidePlace;
  for (int i = 0; i < record->opening_count(); ++i) {
    WALL_OPENING* item = record->opening(i);
    const int kind = item->kind;
    if (opening_is_through(kind)) item->depth = t;
    else if (kind == RK_BAY && t <= item->depth) item->depth = 0.6 * t;
    const double d = item->depth;
    double& o = item->offset;
    switch (oldSide) {
      case 0:
        if (kind == RK_BAY && o > 0) o = t - d;
        else if (kind == RK_LUG && o > 0) o = t;
        else if (kind == RK_LUG && o < 0) o = -d;
        if (s == 1) o -= h;
        else if (s == 2) o -= t;
        break;
      // A bay on the near face is recognised by the old thickness: with 200 before and 300 now, an
      // offset of -100 becomes -150, before any shift to another side.
      case 1:
        if (opening_is_through(kind)) o = -h;
        else if (kind == RK_BAY) o = o == -oldThickness / 2 ? -h : h - d;
        else if (kind == RK_LUG && o > 0) o = h;
        else if (kind == RK_LUG && o < 0) o = -h - d;
        if (s == 0) o += h;
        else if (s == 2) o -= h;
        break;
      case 2:
        if (opening_is_through(kind)) o = -t;
        else if (kind == RK_BAY) o = o == -oldThickness ? -t : -d;
        else if (kind == RK_LUG) o = o < 0 ? -t - d : 0;
        if (s == 0) o += t;
        else if (s == 1) o += h;
        break;
      // Any other old side leaves the offset alone; only the depth has been adjusted.
      default:
        break;
    }
  }
}

ROOM_PARAMS::ROOM_PARAMS() {
  // The sets must be initialised before RoomParamsInit, which resets them.
  mapset_init(&wall_looks, MAPSET_EMPTY_CODE);
  mapset_init(&floor_looks, MAPSET_EMPTY_CODE);
  mapset_init(&ceiling_looks, MAPSET_EMPTY_CODE);
  RoomParamsInit(this, 0);
}

ROOM_PARAMS::~ROOM_PARAMS() { RoomParamsFree(this); }

// A bare room has the same plain values but no hang levels and empty looks; RoomParamsReport uses
// one as its reference. The room must be constructed, since its old levels are freed.
void RoomParamsInit(ROOM_PARAMS* room, int bare) {
  room->side[0] = 4000;
  room->side[1] = 3000;
  room->side[2] = 3000;
  room->side[3] = 4000;
  // The diagonal of the 4000 by 3000 corner, 5000; floor keeps it a whole number.
  room->diagonal = std::floor(std::hypot(4000.0, 3000.0));
  room->HWall = 2700;
  room->BorderPlace = 1100;
  room->BorderHeight = 200;
  room->length150 = 150;
  room->Thickness = 300;
  room->SidePlace = 2;
  room->NumLayer = 1;
  room->HideType = 22;
  room->shape = 0;
  room->organiser = 1;
  room->wall_contact = 0;
  static constexpr double kLevels[] = {1500, 1700};
  room_set_hang_levels(room, kLevels, bare ? 0 : 2);
  mapset_reset(&room->wall_looks, bare ? MAPSET_EMPTY_CODE : ROOM_LOOKS_WALL);
  mapset_reset(&room->floor_looks, bare ? MAPSET_EMPTY_CODE : ROOM_LOOKS_FLOOR);
  mapset_reset(&room->ceiling_looks, bare ? MAPSET_EMPTY_CODE : ROOM_LOOKS_CEILING);
}

void RoomParamsReset(ROOM_PARAMS* room) { RoomParamsInit(room, 0); }

void RoomParamsFree(ROOM_PARAMS* room) {
  room_set_hang_levels(room, nullptr, 0);
  mapset_free(&room->wall_looks);
  mapset_free(&room->floor_looks);
  mapset_free(&room->ceiling_looks);
}

void RoomParamsCopy(ROOM_PARAMS* dst, const ROOM_PARAMS* src) {
  if (dst == src) return;
  room_copy_values(dst, src);
  mapset_copy(&dst->wall_looks, &src->wall_looks);
  mapset_copy(&dst->floor_looks, &src->floor_looks);
  mapset_copy(&dst->ceiling_looks, &src->ceiling_looks);
}

void RoomParamsCopyValues(ROOM_PARAMS* dst, const ROOM_PARAMS* src) { room_copy_values(dst, src); }

int RoomParamsSetByCode(ROOM_PARAMS* room, int code, double value) {
  // Truncated towards zero, kept within the 32-bit range (NaN gives 0).
  const auto whole = [value]() -> std::int32_t {
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
  };
  // These values are stored as given, without a range check.
  if (double* field = room_double_field(room, code)) {
    *field = value;
    return 1;
  }
  switch (code) {
    case 8: {
      const std::int32_t v = whole();
      room->SidePlace = static_cast<std::int16_t>(v < 0 ? 0 : v > 2 ? 2 : v);
      return 1;
    }
    // Keeps the low 16 bits: 65558 is stored as 22.
    case 9: room->HideType = static_cast<std::uint16_t>(whole()); return 1;
    case 10: {
      const std::int32_t v = whole();
      // Other values leave the shape as it was, yet the answer is still 1: it says that the code
      // is known, not that something changed.
      if (v == 0 || v == 1) room->shape = v;
      return 1;
    }
    // Adds to the list instead of replacing it, so several calls with code 11 build up several
    // levels.
    case 11: RoomParamsAddHangLevel(room, value); return 1;
    // The value is ignored; the number of layers is fixed at 1.
    case 13: room->NumLayer = 1; return 1;
    // Truncation comes before the test, so 0.5 counts as 0.
    case 16: room->organiser = whole() != 0 ? 1 : 0; return 1;
    case 17: room->wall_contact = whole() != 0 ? 1 : 0; return 1;
    default: return 0;
  }
}

void RoomParamsReport(const ROOM_PARAMS* room, RoomParamsReportFn callback, int all, void* user) {
  ROOM_PARAMS reference;
  // The constructor has already filled in the full defaults; this second call strips them to the
  // bare form.
  RoomParamsInit(&reference, 1);
  const auto report = [&](int code) {
    const double v = room_report_value(room, code);
    if (all || v != room_report_value(&reference, code)) callback(code, v, user);
  };
  for (int code = 1; code <= 10; ++code) report(code);
  // Hang levels are reported one by one under the same code, whatever all says. That is why code
  // 11 is left out of the two loops, whose values are single ones.
  for (std::int32_t i = 0; i < room->hang_count; ++i) callback(11, room->hang_levels[i], user);
  for (int code = 12; code <= 17; ++code) report(code);
}

void RoomParamsSetHangLevels(ROOM_PARAMS* room, const double* levels, int count) {
  room_set_hang_levels(room, levels, count);
}

int RoomParamsAddHangLevel(ROOM_PARAMS* room, double value) {
  // Levels are compared exactly; one already present is not added again and its index is returned.
  for (std::int32_t i = 0; i < room->hang_count; ++i)
    if (room->hang_levels[i] == value) return i;
  const std::int32_t n = room->hang_count + 1;
  auto* grown = static_cast<double*>(VMalloc(n * static_cast<std::int32_t>(sizeof(double))));
  if (room->hang_count) std::memcpy(grown, room->hang_levels, static_cast<std::size_t>(room->hang_count) * sizeof(double));
  grown[n - 1] = value;
  // The old array goes only now, after its levels have been copied into the larger one.
  mem_free_null(&room->hang_levels);
  room->hang_levels = grown;
  room->hang_count = n;
  return n - 1;
}

// Makes the record of a wall yet to be built: number and length are 0 and old openings are
// dropped. source and organiser keep what dst had, and the looks are a copy of the room's wall
// looks.
void ParamSetFromRoomParams(ParamSet* dst, const ROOM_PARAMS* room) {
  dst->Thickness = room->Thickness;
  dst->HWall = room->HWall;
  dst->BorderPlace = room->BorderPlace;
  dst->BorderHeight = room->BorderHeight;
  dst->SidePlace = room->SidePlace;
  dst->NumLayer = room->NumLayer;
  dst->Hidden = 0;
  dst->WallNo = 0;
  dst->length = 0;
  wall_openings_reset(&dst->openings);
  mapset_copy(&dst->looks, &room->wall_looks);
}
