// The fixing installation table "UstFurn.dbf" beside the current prototype
// library: for a fixing in a zone of a carrier, by the zone's length and
// direction, the first fixing's distance L1 from the zone's start, the last
// one's L2 from its end and the largest step TX between fixings. The table is
// loaded on first use and kept until UstFurnFree; while it is absent every
// lookup tries again.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct ENT_LIST;
struct OMOD_WALK;

#pragma pack(push, 4)
struct _HINGE_USTFURN {
  std::int32_t PriceID;  // the fixing's price id
  std::int32_t RF;       // the zone's price id
  double X1, X2;         // zone lengths over X1 up to X2 (0.1 tolerance)
  double L1, L2, TX;
  std::int32_t FType;    // 1 along the carrier's z, 2 along its x, 0 either
};
#pragma pack(pop)
static_assert(sizeof(_HINGE_USTFURN) == 52);

constexpr double USTFURN_TOLERANCE = 0.1;
constexpr int TXT_USTFURN_WARNINGS = 29488, MSG_USTFURN = 13001;

// A search key against a row for a binary search: by PriceID, RF, then the
// key's length (its X1) within the row's X1..X2 (0.1 tolerance), then FType
// (a row FType 0 matches any). -1 the key orders first, 1 after, 0 a match.
int CompareHingeFitting(const _HINGE_USTFURN& key, const _HINGE_USTFURN& row);
// The table as loaded (empty: none).
const std::vector<_HINGE_USTFURN>& UstFurnTable();
// Loads the table when the file exists (a failing connection, query or an
// empty table leave none); the warnings of UstFurnCheck follow a read.
void UstFurnLoad();
void UstFurnFree();
// Warns of rows whose length range is wrong (item 1 of text 29488) or starts
// inside the range of the row before with the same PriceID, RF and FType (item 2).
void UstFurnCheck();
// The row for a fixing in a zone of that length and direction: 1 with its
// three values, else 0. Loads the table first when there is none.
int UstFurnFind(std::int32_t zone_price, std::int32_t fixing_price, int direction, double length, double* l1,
                double* l2, double* tx);

// One fixing of a carrier: its box and origin in the carrier's frame, y set to 0.
struct _HINGE_DATA_GAB {
  ENT_HEADER* fixing = nullptr;
  ENT_LIST* owner = nullptr;  // the list it is a member of
  D_POINT min{}, max{}, origin{};
  std::int32_t touched = 0;
};
// A carrier met in the walk with its fixings and zones.
struct _HINGE_DATA {
  ENT_HEADER* carrier = nullptr;
  std::vector<_HINGE_DATA_GAB> boxes;
  std::vector<ENT_HEADER*> zones;
};

// Placement flags of the objects the arrangement tells apart.
constexpr std::uint32_t HINGE_CARRIER = 0x2000000, HINGE_ZONE = 0x20000, HINGE_FIXING = 19;

// The walk's callbacks: entering an object (a carrier opens a group, zones
// and fixings join the open one) and leaving it (leaving the carrier closes
// its group).
int HingeCollect(ENT_HEADER* object, OMOD_WALK* walk);
int HingeGroupClose(ENT_HEADER* object, OMOD_WALK* walk);
void HingeDataFree(std::vector<_HINGE_DATA>* groups);
// Arranges the fixings of every carrier in the object by the table: in each
// zone (by its price id and the first touching fixing's) the first fixing at
// L1 from the zone's start, the last at L2 from its end, the ones between
// removed and copies of the first added at equal steps no longer than TX.
// *changed 1 when a fixing was moved, added or removed. 3 when the walk gave
// a nonzero result (the groups are arranged only when it was 1), else 0.
int ArrangeFixings(ENT_HEADER* object, int* changed);
// The fixing command arranges the hinges of each object it reworks.
void ust_furn_install();
