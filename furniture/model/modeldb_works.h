// The model database's version row (TVersion with its "TVers" parameters) and
// one TWorks row per machining work of the scene with its parameters and
// contour. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/model/modeldb.h"

struct MODEL_WORK_DATA;

struct VERS_ROW {
  std::int32_t MajorVer = 0, MinorVer = 0;
  std::string Ver;
  double CurrentDateTime = 0;
  bool date_valid = false;
  std::vector<PARAM_ROW> params;
};
void VersRowClear(VERS_ROW* row);
bool VersRowFill(VERS_ROW* row);
bool VersRowWrite(const VERS_ROW& row, MODEL_DB* db);
int VersRowAddParam(VERS_ROW* row, const PARAM_ROW& param);

struct WORK_ROW {
  std::int32_t WorkPos = 0;
  std::string Name;
  std::int32_t Type = 0;
  std::uint8_t IsParametric = 0;
  std::vector<PARAM_ROW> params;
};
void WorkRowClear(WORK_ROW* row);
// The parameters of one work as the works table gives it; false when a data
// block is shorter than its group needs (that group is left out).
bool WorkRowFill(WORK_ROW* row, const MODEL_WORK_DATA& work);
bool WorkRowWrite(const WORK_ROW& row, MODEL_DB* db);
int WorkRowAddParam(WORK_ROW* row, const PARAM_ROW& param);

// The version row; false when it could not be written.
bool ModelDbWriteVersion(MODEL_DB* db);
// The works rows: a work whose data are too short is left out and the next
// ones are still written. Without the works table nothing is written (said
// in the journal). True when every work filled and wrote.
bool ModelDbWriteWorks(MODEL_DB* db);
