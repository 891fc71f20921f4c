// The rules the three cutting exports share: which visited objects are
// details and of which class, how they may be turned, their numbers and
// quantities, when a detail is left out, and the catalogue's materials table
// (the catalogue path with the extension ".ptm", keyed by "COD") through
// which materials and edge bands are named.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct DetailFacts;
struct ENT_HEADER;

// The current cutting order number: "1" at start, at most 9 characters.
extern char CuttingOrderText[12];
void CuttingOrderSet(const char* text);
// The "GroupID" values of sheet details, ended by -1.
extern const std::int32_t DetailGroupIds[8];
// The "PorNumber" of the top-level unit being walked.
extern std::int32_t cutting_top_number;

enum CutFormat : int { CUT_FORMAT_CUT2 = 0, CUT_FORMAT_XML = 1, CUT_FORMAT_DBF = 2 };
enum CutDetailClass : int { CUT_DETAIL_NONE = 0, CUT_DETAIL_SHEET = 1, CUT_DETAIL_LONG = 2 };

// The catalogue's path texts (3 the catalogue, 13 the export folder); empty
// while the catalogue is closed.
std::string CuttingCatalogueText(int n);
// One field of the materials table's record whose "COD" is the id: a text
// field into text (kind 6), any other into number (kind 5). 1 when the table,
// the record and the field were found. Nothing is reported.
int MaterialTableLookup(double id, const char* field, double* number, std::string* text, int* kind);

// The walk's view of an object: a unit (1) or not (0); a unit at depth 1 with
// a "PorNumber" makes that the current top number.
int CuttingUnitStep(const ENT_HEADER* object, int depth);
// Each rule over a detail's facts, and the same over its object (its facts read first).
CutDetailClass ClassifyCuttingDetail(const DetailFacts& facts, CutFormat format);
CutDetailClass ClassifyCuttingDetail(const ENT_HEADER* object, CutFormat format);
// 0 fixed, 1 fixed with length and width exchanged, 2 free to turn ("PanDir"
// 1, 2, 0; other values as 0; without "PanDir" ".cut2" 0, the others 2).
int CuttingTurnMode(const DetailFacts& facts, CutFormat format);
int CuttingTurnMode(const ENT_HEADER* object, CutFormat format);
// Sides B, C, D, E after the exchange of turn mode 1: E, D, B, C.
template <typename T>
std::array<T, 4> CuttingTurnSides(const std::array<T, 4>& sides) {
  return {sides[3], sides[2], sides[0], sides[1]};
}
// Sheet details: "PorNumber" at depth 1, else the top number x 10,000 + it;
// 0 without. Long details: "Position", 0 without.
std::int32_t CuttingDetailNumber(const DetailFacts& facts, CutDetailClass detail, int depth);
std::int32_t CuttingDetailNumber(const ENT_HEADER* object, CutDetailClass detail, int depth);
// "ZUDCount" as an integer, 1 without it; unreadable: -1.
std::int32_t CuttingQuantity(const DetailFacts& facts);
std::int32_t CuttingQuantity(const ENT_HEADER* object);
// 1 when the price id's "S3" text is "NoCutting" exactly.
int CuttingExcludedPrice(double price_id);
// The edge's text "<S1 of the edge>_<S1 of the KID material>" when both of the
// edge's lookups succeed (the KID part empty without one), and its band
// thickness ("N1", 0 when not found). 0 without a text.
int CuttingEdgeText(double edge_id, const DetailFacts& facts, std::string* text, double* thickness);
int CuttingEdgeText(double edge_id, const ENT_HEADER* object, std::string* text, double* thickness);
// A number cut toward zero; 0 when it is not finite or too large.
std::int32_t CuttingWhole(double v);
// The leading integer of a text (blanks, a sign, digits); 0 without digits.
std::int32_t CuttingLeadingInteger(const std::string& text);

// A long detail's sizes and names (from its element description): size 1 the
// description's section size, sizes 2 and 3 the catalogue length (less the
// end allowances for kind 1) and width; names through the catalogue bridge,
// else text 29470 field 0 with price id 0. 0 when the object has no
// description (sizes 0, names the default).
struct CutLongDetail {
  double size[3] = {0, 0, 0};
  std::string name;           // the long element's name, a blank, its material's name
  std::string material_name;  // empty without names
  std::int32_t price_id = 0;
  std::int32_t sub_kind = 0;
};
int CuttingLongDetail(ENT_HEADER* object, CutLongDetail* out);

// The objects linked in the slot from first (0 the scene's list, 1 the
// selection) and the members of the groups below them, depth first in
// member order, each with its depth (1 at the top); `top` runs before each
// listed object. A visit answers 0 to stop (the walk gives false), 1 to go
// on, 3 to go on without the object's members.
bool FurnWalkObjects(ENT_HEADER* first, int slot, const std::function<void(ENT_HEADER*)>& top,
                     const std::function<int(ENT_HEADER*, int)>& visit);
// Every top-level object of the scene and the members of the groups below
// it, depth first in member order, each with its depth (1 at the top); `top`
// runs before each top-level object. Ends with false when a visit does.
bool CuttingWalkScene(const std::function<void(ENT_HEADER*)>& top,
                      const std::function<bool(ENT_HEADER*, int)>& visit);
