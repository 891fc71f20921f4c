/*
 * Answers macro queries about the current room and the catalogue's setting texts.
 * room_info_builtin finds the room again on each call, then passes the argument list to a helper
 * that reads the numbers, takes the wall's record and geometry from the room and hands the corners
 * to store_info, which fills the macro's array. Arguments not yet passed to a reader are released
 * by hand on an early exit, so the order of reading and the releases must stay in step.
 */
#include "furniture/room/commands/room_builtins.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/app/mac_errors.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/room/commands/room_command_seams.h"
#include "furniture/room/room_contour.h"
#include "furniture/room/room_object.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "macro/value.h"

ROOM_COMMAND_SEAMS room_command_seams;

namespace {

constexpr int kInfoSize = 13;

// count is the length of the whole list, not the number to release: from 1 and count 3 release
// args[1] and args[2].
void release_from(MAC_REF* args, int from, int count) {
  for (int i = from; i < count; ++i) mac_release_temp(args[i]);
}

// Twelve coordinates of four corners and a last value into A(1)..A(13);
// nothing is written unless the array takes all of them.
MAC_REF store_info(MAC_REF array_arg, const D_POINT corners[4], double last) {
  MAC_ARRAY a{};
  if (!mac_get_array_arg(array_arg, &a)) return 0;
  // Zero columns mark a one-dimensional array, whose size is its rows alone. A 2 by 7 array gives
  // 14 and passes, a 3 by 4 one gives 12 and is refused.
  const std::int32_t size = a.columns ? static_cast<std::int32_t>(a.rows) * a.columns : a.rows;
  if (size < kInfoSize) return mac_number_result(0);
  double values[kInfoSize];
  for (int k = 0; k < 4; ++k) {
    values[3 * k] = corners[k].x;
    values[3 * k + 1] = corners[k].y;
    values[3 * k + 2] = corners[k].z;
  }
  values[12] = last;
  for (double& v : values) v += 0.0;  // no "-0" from the geometry
  for (int i = 0; i < kInfoSize; ++i) {
    const MAC_REF element = mac_array_elem_ptr(a, i + 1, 0);
    if (!element || !mac_store_value(element, MAC_NUMBER, &values[i])) return 0;
  }
  return mac_number_result(kInfoSize);
}

// The wall of edge i with its openings; null (0 result) without one.
ENT_HEADER* wall_of_edge(ENT_HEADER* room, int i, ParamSet* record) {
  // Edge numbers start at 1, and the range is checked before RoomEdge is dereferenced below.
  if (i < 1 || i > RoomEdgeCount(room)) return nullptr;
  ENT_HEADER* wall = FindWallByNumber(room, RoomEdge(room, i)->wall_no);
  if (wall) ParamSetFromWall(wall, record, 1);
  return wall;
}

MAC_REF wall_info(ENT_HEADER* room, MAC_REF* args) {
  std::int16_t i = 0;
  if (!mac_get_short(args[0], &i)) {
    mac_release_temp(args[1]);
    return 0;
  }
  ParamSet record;
  D_POINT corners[4];
  if (!wall_of_edge(room, i, &record) || !WallFootprint(room, i, record.Thickness, record.SidePlace, corners)) {
    mac_release_temp(args[1]);
    return mac_number_result(0);
  }
  for (D_POINT& c : corners) c.z = 0;
  return store_info(args[1], corners, record.opening_count());
}

MAC_REF opening_info(ENT_HEADER* room, MAC_REF* args) {
  std::int16_t i = 0, j = 0;
  if (!mac_get_short(args[0], &i)) {
    release_from(args, 1, 3);
    return 0;
  }
  if (!mac_get_short(args[1], &j)) {
    mac_release_temp(args[2]);
    return 0;
  }
  ParamSet record;
  D_POINT corners[8];
  // The order matters: wall_of_edge fills the record that opening_count then reads, and j is
  // checked before it becomes the zero-based index j - 1. Of the eight corners only the first four
  // reach the array.
  if (!wall_of_edge(room, i, &record) || j < 1 || j > record.opening_count() ||
      !OpeningCornersInWall(record.opening(j - 1), room, &record, i, corners)) {
    mac_release_temp(args[2]);
    return mac_number_result(0);
  }
  return store_info(args[2], corners, record.opening(j - 1)->kind);
}

}  // namespace

int room_info_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  FindCurrentRoom();
  ENT_HEADER* room = CurrentRoom();
  if (!room) {
    release_from(args, 0, count);
    return mac_number_result(0);
  }
  if (code == 1230) return mac_number_result(RoomEdgeCount(room));
  // Any code other than 1230 and 1231 lands in opening_info, which expects three arguments.
  return code == 1231 ? wall_info(room, args) : opening_info(room, args);
}

int room_setting_text_builtin(int code, int, void*) {
  const std::string* text = nullptr;
  if (catmem_catalogue) {
    switch (code) {
      case 1235: text = &catmem_catalogue->text4; break;
      case 1236: text = &catmem_catalogue->text12; break;
      case 1237: text = &catmem_catalogue->text13; break;
      default: text = &catmem_catalogue->text14; break;
    }
  }
  char out[MAC_STRING_MAX + 1] = {};
  // The copy stops at MAC_STRING_MAX characters, and the zeroed extra byte keeps a longer, cut
  // text terminated.
  if (text) std::strncpy(out, text->c_str(), MAC_STRING_MAX);
  return mac_set_result(MAC_STRING, out);
}
