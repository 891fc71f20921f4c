/*
 * Passes object-snap calls on to the functions in osnap_seams and answers by itself where an entry
 * is empty. The entries are tested one by one at the time of the call, so a service may fill just
 * some of them. Lookups by id and by index run over the same list, which must end with 0x7fff.
 */
#include "input/osnap_seams.h"

OSNAP_SEAMS osnap_seams;
int osnap_plain_index = 0;

namespace {
constexpr std::int32_t kPlainModes[] = {OSNAP_ID_NONE, OSNAP_ID_AUTO, 0x7fff};
}

const std::int32_t* snap_mode_list() {
  const std::int32_t* list = osnap_seams.mode_list ? osnap_seams.mode_list() : nullptr;
  return list ? list : kPlainModes;
}

int osnap_find_point(int x, int y, D_POINT* out) {
  return osnap_seams.osnap_find_point ? osnap_seams.osnap_find_point(x, y, out) : 0;
}

int osnap_search_mode(int x, int y, D_POINT* out) {
  return osnap_seams.osnap_search_mode ? osnap_seams.osnap_search_mode(x, y, out) : 0;
}

int osnap_draw_marker() { return osnap_seams.osnap_draw_marker ? osnap_seams.osnap_draw_marker() : 1; }

int snap_mode_current_index() { return osnap_seams.current_index ? osnap_seams.current_index() : osnap_plain_index; }

int snap_mode_index(std::int32_t id) {
  const std::int32_t* list = snap_mode_list();
  for (int i = 0; list[i] != 0x7fff; ++i)
    if (list[i] == id) return i;
  return 0;
}

// A negative index, or one past the end, runs to the end mark and gives OSNAP_ID_NONE.
std::int32_t snap_mode_id(int index) {
  const std::int32_t* list = snap_mode_list();
  for (int i = 0; list[i] != 0x7fff; ++i)
    if (i == index) return list[i];
  return OSNAP_ID_NONE;
}
