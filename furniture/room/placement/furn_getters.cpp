/*
 * Answers questions about an object from its attributes, with a fallback where one is missing.
 * Reads go through read_value, which fetches the raw bytes into one shared buffer; the callers
 * then take them as a number, a text or a yes/no. Each fetch overwrites the last, so a value must
 * be copied out before the next getter runs. The classifying functions at the end combine several
 * such reads, and their order decides which attribute wins.
 */
#include "furniture/room/placement/furn_getters.h"

#include <cstring>
#include <vector>

#include "furniture/attrs/attr_defs.h"
#include "furniture/room/placement/placement_seams.h"
#include "furniture/state/module_state.h"
#include "furniture/tobj/tobj_descr.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "scene/attr/attr_defs.h"

// Starts with null hooks, so a hook is tested before it is called, as GetInbuiltPoint does.
PLACEMENT_SEAMS placement_seams{};

namespace {

// One buffer of the largest value; reads are main-thread only.
std::vector<char>& value_buffer() {
  static std::vector<char> buffer(ATTR_VALUE_MAX + 2);
  return buffer;
}

int read_value(std::int32_t definition, const ENT_HEADER* object) {
  if (!definition || !object || !object->attr_set) return 0;
  std::vector<char>& b = value_buffer();
  // Clears enough for a double, so a value shorter than eight bytes is not completed with bytes of
  // the previous read. The two zeros at the end stop a text scan inside the buffer.
  std::memset(b.data(), 0, 16);
  b[ATTR_VALUE_MAX] = b[ATTR_VALUE_MAX + 1] = '\0';
  return obj_get_attr(definition, object, b.data()) != 0;
}

// The module's handle, or for a definition it does not hold, the one of that name.
std::int32_t definition_of(int attr) {
  // An index outside the table gives definition 0, which read_value and the setters treat as
  // absent.
  if (attr < 0 || attr >= FA_COUNT) return 0;
  return furn_attrs[attr] ? furn_attrs[attr] : blk_find_by_name(furn_attr_rows[attr].name);
}

// Cuts towards zero, so 9.7 counts as 9 in the comparisons below.
int as_whole(double v) { return static_cast<int>(v); }

int number_or(const ENT_HEADER* object, int attr, int fallback) {
  double v = 0;
  return furn_attr_number(object, attr, &v) ? as_whole(v) : fallback;
}

// Texts longer than the attribute's own width are no concern here: the
// getters look at the first characters only.
bool text_of(const ENT_HEADER* object, int attr, char* out, int size) {
  return furn_attr_text(object, attr, out, size) != 0;
}

}  // namespace

// Takes the first eight bytes as a double without checking the definition's type, so it must be a
// number attribute. On 0 the caller's value is untouched.
int attr_number_by_def(std::int32_t definition, const ENT_HEADER* object, double* value) {
  if (!read_value(definition, object)) return 0;
  std::memcpy(value, value_buffer().data(), sizeof *value);
  return 1;
}

int furn_attr_number(const ENT_HEADER* object, int attr, double* value) {
  return attr_number_by_def(definition_of(attr), object, value);
}

// The text is emptied before the read, so a failed call leaves "" and not old contents; only a
// size below 1 leaves it alone.
int furn_attr_text(const ENT_HEADER* object, int attr, char* text, int size) {
  if (size < 1) return 0;
  text[0] = '\0';
  if (!read_value(definition_of(attr), object)) return 0;
  const char* v = value_buffer().data();
  const std::size_t n = strnlen(v, static_cast<std::size_t>(size - 1));
  std::memcpy(text, v, n);
  text[n] = '\0';
  return 1;
}

// Looks at the first byte only, so it does not suit number attributes: 1.0 begins with a zero byte
// on a little-endian machine.
int furn_attr_truth(const ENT_HEADER* object, int attr) {
  return read_value(definition_of(attr), object) && value_buffer()[0] != 0 ? 1 : 0;
}

int furn_attr_set_number(ENT_HEADER* object, int attr, double value) {
  const std::int32_t definition = definition_of(attr);
  if (!definition || !object) return 0;
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  return obj_set_attr(definition, object, bytes) != 0;
}

int furn_attr_set_text(ENT_HEADER* object, int attr, const char* text) {
  const std::int32_t definition = definition_of(attr);
  if (!definition || !object || !text) return 0;
  return obj_set_attr(definition, object, text) != 0;
}

// A FurnType of "010000" does not settle the answer; the UnitCode and then the ObjType still can.
// Presence alone is enough for the UnitCode, and an empty FurnType also counts, as it differs from
// the base type.
int IsFurnitureObject(const ENT_HEADER* object) {
  char code[32];
  if (text_of(object, FA_FurnType, code, sizeof code) && std::strncmp(code, "010000", 6) != 0) return 1;
  if (text_of(object, FA_UnitCode, code, sizeof code)) return 1;
  double v = 0;
  return furn_attr_number(object, FA_ObjType, &v) && as_whole(v) <= 9 ? 1 : 0;
}

int GetObjType(const ENT_HEADER* object) { return number_or(object, FA_ObjType, -1); }
int GetPlaceTypeAttr(const ENT_HEADER* object) { return number_or(object, FA_PlaceType, 0); }
int GetPositionAttr(const ENT_HEADER* object) { return number_or(object, FA_Position, -1); }

int GetAngleTypeAttr(const ENT_HEADER* object) {
  // By name each time: the module's handle may predate a table that dropped it.
  double v = 0;
  return attr_number_by_def(blk_find_by_name(furn_attr_rows[FA_AngleType].name), object, &v) ? as_whole(v) : -1;
}

int GetUnicIDAttr(const ENT_HEADER* object) {
  return number_or(object, FA_UnicID, furn_module_state.furn_unique_counter);
}

int GetLongsType(const ENT_HEADER* object) {
  double v = 0;
  if (furn_attr_number(object, FA_LongsType, &v)) return as_whole(v);
  char code[32];
  if (!text_of(object, FA_FurnType, code, sizeof code) || std::strlen(code) < 4) return -1;
  // The position in this table is the result, and "0308" stands before "0306": it gives 5 and
  // "0306" gives 6. Sorting the table would change the kinds.
  static const char* const kinds[] = {"0301", "0302", "0303", "0304", "0305", "0308", "0306", "0307", "0309", "0310"};
  for (int k = 0; k < 10; ++k)
    if (std::strncmp(code, kinds[k], 4) == 0) return k;
  return -1;
}

int GetInbuiltPoint(const ENT_HEADER* object, D_POINT* point) {
  if (!read_value(definition_of(FA_Inbuilt), object)) return 0;
  const char* v = value_buffer().data();
  if (v[0] != '\x01') return 0;  // not a list
  if (!placement_seams.inbuilt_point) return 0;
  // A list runs to its closing marker; bounded by the value's largest size.
  int length = 1;
  while (length < ATTR_VALUE_MAX && v[length] != '\x01') ++length;
  // The closing marker is counted in when there is one: marker, two bytes, marker stops at index 3
  // and passes a length of 4.
  return placement_seams.inbuilt_point(v, length < ATTR_VALUE_MAX ? length + 1 : length, point) ? 1 : 0;
}

std::uint32_t TObjTypePlacementFlags(const ENT_HEADER* group) {
  // Only the descriptor's presence matters here; its bytes are overwritten by the next read.
  if (read_value(tobj_descr_definition(), group)) {
    double id = 0;
    if (!attr_number_by_def(blk_find_by_name("TObjTypeID"), group, &id)) return 255;
    switch (as_whole(id)) {
      case 1: return 0x1000000;
      case 2: return 0x2020000;
      case 3: return 1;
      case 7: return 18;
      case 8: return 0x2000000;
      case 9: return 20;
      default: return 255;
    }
  }
  char code[32];
  if (!text_of(group, FA_UnitCode, code, sizeof code)) return 0;
  // Tested before the digits, because the "D" would fail that test and give 0.
  if (code[0] == '2' && code[1] == 'D') return 0x2000000;
  if (code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9') return 0;
  // Only the first two characters count: a code starting "21" makes 2 * 10 + 1 = 21 and gives
  // 0x2020101.
  switch ((code[0] - '0') * 10 + (code[1] - '0')) {
    case 10: {
      double posit = 0;
      // A missing Posit falls to the plain value, the same as one other than 10.
      return furn_attr_number(group, FA_Posit, &posit) && as_whole(posit) == 10 ? 0x1030000 : 0x1000000;
    }
    case 11: return 0x1000001;
    case 12: return 0x1000002;
    case 21: return 0x2020101;
    case 22: return 0x2020201;
    case 23: return 0x2020203;
    case 24: return 0x2020204;
    case 25: return 0x2020108;
    case 26: return 0x2020208;
    case 30: return 0x3000000;
    case 31: return 0x3010001;
    case 50: return 0x20000;
    case 71: return 0x4000011;
    case 72: return 18;
    case 74: return 19;
    default: return 0;
  }
}
