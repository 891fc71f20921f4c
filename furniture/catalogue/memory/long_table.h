// The long-element table of the in-memory catalogue: every row of the data
// folder's "PR_INF" with a non-zero id, in name order, each with the measured
// sizes of its profile section (a scene file in the folder of setting text 1).
// Rows of one type and one group name (without regard to case) merge: the
// later ones stay, invisible, with the first one's id as their master.
//
// Lookups answer 0 and leave their output cleared when the table is empty or
// the long is unknown; they report nothing.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/memory/records.h"

struct DB_PARAM_BLOCK;

class R3LongTable {
 public:
  // A new table, loaded (InitMem); returned also when loading failed.
  static R3LongTable* Create();
  // Loads the table: 1, or 0 after the failure's message. After a failed
  // column read the table holds the completely read rows only.
  int InitMem();
  void Clear();

  std::int32_t count() const { return static_cast<std::int32_t>(longs_.size()); }
  const _R3_ONELL& at(std::int32_t index) const { return longs_[static_cast<std::size_t>(index)]; }
  // The index of the long of that id, -1 when there is none.
  std::int32_t IndexOf(std::int32_t id) const;

  int GetLongInfo(DB_LONG_INFO* out, std::int32_t index) const;
  int GetLongInfoById(DB_LONG_INFO* out, std::int32_t id) const;
  int GetFirstVisibleOfType(DB_LONG_INFO* out, std::int32_t type) const;
  int GetFirstOfType(DB_LONG_INFO* out, std::int32_t type) const;
  std::int32_t GetLinkedLongId(std::int32_t id) const;
  int GetLongParameters(double out[10], std::int32_t id) const;
  int GetLongRecord(_R3_ONELL* out, std::int32_t id) const;
  int IsBalusterRef(std::int32_t reference) const;
  // The distinct first parameters (truncated, not 0) of the types 0 and 1, in order.
  std::vector<std::int32_t> CollectCoverParamIds() const;
  // The longs of the group of the request's long (text 61): their linked ids
  // in order, the position (from 1) of the one linked to object id 40's
  // material (0 none) and the id of that one, else of the first. 1 when any.
  int FindSameGroupLongs(const DB_PARAM_BLOCK* request, std::vector<std::int32_t>* linked, std::int32_t* current,
                         std::int32_t* long_id) const;
  // The N-th (numeric 20, from 1) long of that group.
  int FindNthSameGroupLong(const DB_PARAM_BLOCK* request, std::int32_t* linked, std::int32_t* long_id) const;
  int GetAngleCoverInfo(DB_ANGLE_COVER* out, std::int32_t index) const;
  // The group name, the linked material's name (empty without a catalogue
  // object) and the linked id of a long.
  int GetLongNames(std::string* group, std::string* material, std::int32_t* linked, std::int32_t id) const;

  // Answers to the long-element and angle-cover requests (group codes 1001,
  // 1010, 1011) and to the detail request of a long (1007): 1 answered, 0 not.
  int AnswerLongById(DB_PARAM_BLOCK* b) const;
  int AnswerLongList(DB_PARAM_BLOCK* b) const;
  int AnswerNthLongOfType(DB_PARAM_BLOCK* b) const;
  int AnswerLongOfWidth(DB_PARAM_BLOCK* b) const;
  int AnswerAngleCoverById(DB_PARAM_BLOCK* b) const;
  int AnswerAngleCoverList(DB_PARAM_BLOCK* b) const;
  int AnswerNthAngleCover(DB_PARAM_BLOCK* b) const;
  int AnswerLongDetails(DB_PARAM_BLOCK* b) const;

 private:
  int fail_column(int position, std::int32_t complete, std::int32_t rows);
  void merge_groups();

  std::vector<_R3_ONELL> longs_;
  std::unordered_map<std::int32_t, std::int32_t> index_;  // id -> index
  std::vector<_R3_ONEPROFILE> profiles_;                   // while loading only
};

// Measures the profile section scene file: its width, height and the origin
// that moves its smallest corner to 0. 1 when the file was read.
int MeasureProfileSection(const std::string& folder, const std::string& file, double* width, double* height,
                          double* origin_x, double* origin_y);

// The process-wide long table (null while the catalogue is closed).
extern R3LongTable* catmem_long_table;
