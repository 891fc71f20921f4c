/*
 * Turns a fixed table of type codes into named entries once, at construction, and then answers
 * each question by walking those entries from the front. Table order therefore decides both the
 * order of a listing and which entry wins when several match.
 */
#include "tesmar/core/adotypes.h"

namespace tesmar {

namespace {

// Code, text id, item of the text, offered.
struct Row {
  int code;
  unsigned text;
  int item;
  bool offered;
};

// Codes 128, 204 and 205 take the same item of text 140 and so share one name. Only 205 is
// offered, so of these three FindTypeByName can give only 205, while GetTypeName names any of them
// when it is not limited to offered entries.
constexpr Row kRows[] = {
    {0, 132, 0, false},   {16, 133, 0, true},   {2, 133, 1, true},    {3, 133, 2, true},    {20, 133, 3, false},
    {17, 134, 0, false},  {18, 134, 1, false},  {19, 134, 2, false},  {21, 134, 3, false},  {4, 135, 0, true},
    {5, 135, 1, true},    {6, 135, 2, true},    {14, 135, 3, false},  {131, 135, 4, false}, {11, 136, 0, true},
    {10, 136, 1, false},  {132, 136, 2, false}, {12, 136, 3, false},  {9, 137, 0, false},   {13, 137, 1, false},
    {72, 137, 2, false},  {7, 138, 0, true},    {133, 138, 1, false}, {134, 138, 2, false}, {135, 138, 3, false},
    {8, 139, 0, true},    {129, 139, 1, true},  {200, 139, 2, true},  {201, 139, 3, true},  {130, 139, 4, true},
    {202, 139, 5, true},  {203, 139, 6, true},  {128, 140, 0, false}, {204, 140, 0, false}, {205, 140, 0, true},
    {136, 140, 1, false}, {64, 140, 2, false},  {138, 140, 3, false}, {139, 140, 4, false},
};

}  // namespace

CAdoTypes::CAdoTypes(CResStr& texts) {
  entries_.reserve(std::size(kRows));
  for (const Row& r : kRows) entries_.push_back(Entry{r.code, texts.GetItem(r.text, r.item, '~'), r.offered});
}

int CAdoTypes::ListTypeNames(std::vector<std::string>& list, int all) const {
  list.clear();
  for (const Entry& e : entries_)
    if (all != 0 || e.offered) list.push_back(e.name);
  return 1;
}

int CAdoTypes::FindTypeByName(const std::string& name, int& code) const {
  for (const Entry& e : entries_)
    if (e.offered && e.name == name) {
      code = e.code;
      return 1;
    }
  // Without a match, code is left as the caller had it.
  return 0;
}

int CAdoTypes::GetTypeName(int code, std::string& name, int offered_only) const {
  name.clear();
  for (const Entry& e : entries_)
    if (e.code == code && (offered_only == 0 || e.offered)) {
      name = e.name;
      return 1;
    }
  name = "?";
  return 0;
}

}  // namespace tesmar
