/*
 * Maps room element codes to dialog title fields and standard records, and loads report templates.
 * Without an engine the runner's ready flag becomes 0, otherwise it keeps the engine's own result.
 */
#include "furniture/elements/room_codes.h"

#include "furniture/reports/run_fr.h"

int CRunFR::LoadTemplate(const std::string& file) {
  // The name is taken whole, whatever its length.
  ready_ = engine_->HasEngine() ? engine_->LoadPrepared(file.c_str()) : 0;
  return ready_;
}

int RoomElementTitleField(int code) {
  switch (code) {
    case 101: return 0;
    case 103: return 1;
    case 106: return 2;
    case 109: return 3;
    case 111: return 4;
    case 113: return 5;
    default: return 6;
  }
}

// Codes 104 and 105 share record 0 with 103.
int RoomElementStandardIndex(int code) {
  switch (code) {
    case 103:
    case 104:
    case 105: return 0;
    case 109:
    case 110: return 2;
    case 111:
    case 112: return 3;
    case 113: return 4;
    default: return 1;
  }
}
