// The in-memory catalogue's records: one long element, one profile section,
// one material and one setting text, with the limits of their texts. Columns
// are named by position through two '~'-separated language texts, so the
// reader code never spells a column of the long-element or material table.
#pragma once

#include <cstdint>
#include <string>

struct _R3_ONELL {
  std::int32_t type;  // 7 baluster; 2 keeps its section sizes descending; 0, 1 feed the cover list
  std::int32_t id;
  char name[255];
  double value3, value4, value5, value6;
  char profile_file[51];
  double width, height;  // the measured profile's when it was found
  char picture_file[51];
  std::int32_t linked_id;  // the covering material's code
  char group_name[51];
  std::int32_t visible;
  double origin_x, origin_y;
  std::int32_t material15, material14, material16, material13;
  std::int32_t material19, material18, material20, material17;
  double params[10];
  std::int32_t master_id;
};

struct _R3_ONEPROFILE {
  char file[51];
  double width, height, origin_x, origin_y;
  std::int32_t measured;
};

struct _R3_ONEMT {
  std::int32_t code;
  std::int32_t value1;
  char text2[21];
  char name[256];
  char text4[21];
  std::int32_t value5;
  char text6[21];
  double value7, value8, value9, value10;
  char text11[256], text12[256], text13[256];
};

struct _ONE_RDT {
  std::int32_t id;
  char text[256];
};

class CADODataBase;

// What the catalogue reads through, and the module's options it follows.
struct CATMEM_ENV {
  // The database that may hold the texts table; null: the program's main database.
  CADODataBase* texts_database = nullptr;
  // The data folder's dBase connection (PR_INF); null: the core's.
  CADODataBase* data_database = nullptr;
  std::int32_t texts_from_file = 0;     // the setting texts from the file even with the table
  std::int32_t negative_param_ids = 0;  // a material's negative parameter id names its value list
  std::int32_t param_options[4] = {};   // the parameter ids of list kinds 206..209
};
extern CATMEM_ENV catmem_env;

// Column-name lists: long elements (positions 0..30) and materials (0..13).
constexpr int CATMEM_TXT_LONG_COLUMNS = 29326;
constexpr int CATMEM_TXT_MATERIAL_COLUMNS = 29328;
// The column name at a position of a list, empty when the list has none there.
std::string catmem_column(int list_text, int position);

// Copies at most max characters of text into a field of max + 1 bytes.
void catmem_copy(char* field, std::size_t field_size, const std::string& text);

// Message texts of the catalogue.
enum : int {
  CATMEM_TXT_NO_LIBRARY = 5834,
  CATMEM_TXT_QUERY = 5861,
  CATMEM_TXT_FIELD = 5903,
  CATMEM_TXT_COLUMN_READ = 13937,
  CATMEM_TXT_NO_FIRST_ROW = 13969,
  CATMEM_MSG_FILE = 13007,
  CATMEM_MSG_NOT_OPEN = 29324,
  CATMEM_MSG_NO_PROFILES = 29325,
  CATMEM_TXT_READ_COUNT = 29327,
  CATMEM_TXT_NO_MATLIB = 29332,
  CATMEM_TXT_DUPLICATES = 29341,
  CATMEM_TXT_DUPLICATE_LIST = 29342,
  CATMEM_TXT_COPY_FAILED = 29454,
};
// Message 13001 with the language text filled by printf-style arguments.
void catmem_report(int text_id, ...);
