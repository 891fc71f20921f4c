// The room information and the stored views of the in-memory back end: read
// at each begin call from "Room_inf.dbf" (keyed values), "Views.dbf" and
// "ViewItem.dbf" in the module folder through the record file, with the 22
// view item names of text 29322. The first view that asks for its filter and
// lists any item sets the current view-item filter for the session.
//
// A missing file is reported as the file error "file not found" with its
// path; a reader's failure fails the begin call.
#pragma once

#include <cstdint>
#include <string>

struct RCD;

constexpr int ROOM_VIEW_ITEMS = 22;
constexpr int ROOM_VIEWS_MAX = 20;
constexpr int ROOM_VALUE_LIST_MAX = 30;

struct ROOM_VIEW_DEF {
  char* name;  // owned, the NAME column as read (Windows-1251)
  // Pieces of the name: the display name after the bracket prefixes, the
  // first bracket text and up to three more (each a copy).
  std::string display_name, first_bracket, brackets[3];
  std::int16_t bracket_count;
  std::uint8_t present[ROOM_VIEW_ITEMS];
  std::uint8_t transparent[ROOM_VIEW_ITEMS];
  std::uint8_t current_view, current_filter;
  double xv, yv, zv;
  std::uint8_t perspective;
  std::int32_t code;
};

struct VIEW_ITEM_NAME {
  char name[256];
  std::uint8_t mode;
};

struct ROOM_INFO {
  double values[8];
  std::int16_t list_count;
  double list[ROOM_VALUE_LIST_MAX];
  std::uint8_t tenths[4];
  double values9_10[2];
  std::int16_t short1, short2;
  std::uint8_t switch_flag;
  char marks[11];
  std::int32_t flag1, flag2;
  std::int16_t view_count;
  std::int16_t item_counts[2];
  ROOM_VIEW_DEF views[ROOM_VIEWS_MAX];
  VIEW_ITEM_NAME* item_names;  // owned, ROOM_VIEW_ITEMS entries
};

// The module's record (its views' names and the item names are freed by
// RoomInfoFree or by the next read).
extern ROOM_INFO furn_room_info;

// The current view-item filter of the view commands.
struct VIEW_ITEM_FILTER {
  std::uint8_t items[ROOM_VIEW_ITEMS];
  bool set;
};
extern VIEW_ITEM_FILTER furn_view_item_filter;

// The tolerance flags 1 and 2 compare with (the length tolerance).
constexpr double ROOM_LENGTH_TOLERANCE = 1e-6;

// Clears the record to its defaults and applies the rows of "Room_inf.dbf": 1, 0.
int ReadRoomInfo(ROOM_INFO* info);
// The 22 item names (mode 2): 0 when they cannot be allocated.
int InitViewItemNames(ROOM_INFO* info);
// The views of "Views.dbf" (at most 20) with their items from "ViewItem.dbf": 1, 0.
int ReadViewTables(ROOM_VIEW_DEF* views, std::int16_t* view_count, std::int16_t* items1, std::int16_t* items2);
// A named number of the current row; a blank or missing one gives the default
// (size bytes of it). 1, or 0 with the handle's error.
int RcdGetNumberOrDefault(const char* column, int size, RCD* h, void* destination, const void* fallback);
// The three readers in order, stopping at the first 0 (the begin call's step).
int RoomInfoRead();
void RoomInfoFree(ROOM_INFO* info);

// The module folder (UTF-8, with its separator).
std::string room_info_folder();
