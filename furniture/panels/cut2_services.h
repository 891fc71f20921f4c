// What the cutting exports write of the cutting file's fixed records: the
// 52-byte name field, the 156-byte header records of the material and detail
// sections, and two small queries (the scene's base name, furniture units).
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct BFS;
struct ENT_HEADER;

constexpr int CUT_NAME_BYTES = 52, CUT_NAME_CHARS = 50;
constexpr int CUT_RECORD_BYTES = 156;
using CutName = std::array<std::uint8_t, CUT_NAME_BYTES>;
using CutRecord = std::array<std::uint8_t, CUT_RECORD_BYTES>;

// Length 0, 50 spaces, a terminating 0.
void CutNameClear(CutName* name);
// The text's first 50 characters (the length byte says how many).
void CutNameSet(CutName* name, const char* text);
// The 50 characters without trailing spaces.
std::string CutNameGet(const CutName& name);

// The header record of the material section ("CuttingMaterial", unit "mm.")
// and of the detail section ("CuttingDetail", no unit).
CutRecord Cut2MaterialHeader();
CutRecord Cut2DetailHeader();
int CutWriteRecord(BFS* stream, const CutRecord& record);
int WriteCut2MaterialHeader(BFS* stream);
int WriteCut2DetailHeader(BFS* stream);

// The variant of the cutting export, asked in the dialog CUT2_VARIANT: 2 for
// its second entry, 3 for the first, 0 when cancelled.
int CutExportVariant();

// The cutting order number edited in the dialog CUT_ORDER (title 29330,
// prompt 29349, buttons 17201 and 17001), at most 9 characters kept in the
// buffer of 12: 3 for the first button, 2 for the second, Esc or a close.
int AskCuttingOrderNumber(char order[12]);

// The current scene file's name without folder and extension ("" without one).
std::string ScenePathBaseName();
// 1 for a furniture unit: it has "UnitCode", or an "ObjType" of at most 9.
int IsFurnitureUnitObject(const ENT_HEADER* object);
