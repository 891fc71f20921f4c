// The in-memory catalogue's answers to the requests of OBdbFunc (long
// elements, angle covers, details, material groups and parameter-value
// lists), and the group lookups they rest on. Every answer is gathered first
// and allocated only when the operation succeeds (DbAnswer).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/textutil.h"
#include "furniture/catalogue/memory/backend.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/memory/long_table.h"
#include "furniture/catalogue/obdb.h"
#include "platform/text/numfmt.h"

namespace {

constexpr double kWidthTolerance = 0.001;

// Gives 0 for a missing id; pass found where id 0 and no id must be told apart.
std::int32_t oid_number(const DB_PARAM_BLOCK* b, int code, bool* found = nullptr) {
  OID id{};
  const bool ok = block_oid(b, code, &id) != 0;
  if (found) *found = ok;
  return ok ? db_oid_number(id) : 0;
}

// The text limits of 50 are the 51-byte fields less their terminator.
void long_answer(DbAnswer* a, const DB_LONG_INFO& l) {
  a->oid(1001, l.id);
  a->num(1002, l.type);
  a->text(1003, l.name, 50);
  a->text(1004, l.category, 50);
  a->num(1005, l.length);
  a->num(1006, l.second_length);
  a->num(1007, l.default_width);
  a->num(1008, l.cover_number);
  for (int k = 0; k < 8; ++k) a->oid(1009 + k, l.ids[k]);
}

// Codes 1007..1010 are left out: the ten values start at 1011.
void cover_answer(DbAnswer* a, const DB_ANGLE_COVER& c) {
  a->num(1001, c.number);
  a->text(1002, c.name, 50);
  a->text(1003, c.second_name, 50);
  a->num(1004, c.value4);
  a->text(1005, c.file_name, 255);
  a->text(1006, c.picture_name, 255);
  for (int k = 0; k < 10; ++k) a->num(1011 + k, c.values[k]);
}

}  // namespace

void catmem_material_answer(DbAnswer* a, const DB_MATERIAL_INFO& m) {
  a->oid(1001, m.id);
  a->oid(1002, m.second_id);
  a->oid(1003, m.third_id);
  a->text(1004, m.name, 255);
  a->text(1005, m.code, 32);
  a->num(1006, m.value6);
  a->num(1007, m.value7);
  a->num(1008, m.kind);
  a->oid(1009, m.fourth_id);
  a->num(1010, m.value10);
  a->num(1011, m.value11);
  a->num(1012, m.factor);
}

namespace {

// A group is a type plus a name compared without case, so equal names under different types are
// separate groups.
bool group_equal(const _R3_ONELL& a, const _R3_ONELL& b) {
  return a.type == b.type && text_cmp_nocase(a.group_name, b.group_name) == 0;
}

// A long id given as decimal text (request text 61).
bool text_id(const DB_PARAM_BLOCK* b, std::int32_t* id) {
  char text[256];
  if (!block_text(b, 61, text, 255)) return false;
  char* end = nullptr;
  // Text after the digits is ignored, so "12abc" gives 12, while "abc" consumes nothing and fails.
  // Where long is wider than 32 bits the range test refuses what the cast would cut.
  const long v = std::strtol(text, &end, 10);
  if (end == text || v < INT32_MIN || v > INT32_MAX) return false;
  *id = static_cast<std::int32_t>(v);
  return true;
}

// Strips spaces but not tabs. A text of spaces alone is already empty after the loop, and the npos
// case then erases nothing.
std::string trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

}  // namespace

// ---- Group lookups of the long table

int R3LongTable::FindSameGroupLongs(const DB_PARAM_BLOCK* request, std::vector<std::int32_t>* linked,
                                    std::int32_t* current, std::int32_t* long_id) const {
  // Text 61 names one long, and the linked ids of its whole group are collected in table order.
  // Outputs are reset first, so they are defined on failure too.
  linked->clear();
  *current = 0;
  *long_id = 0;
  std::int32_t id = 0;
  if (!text_id(request, &id)) return 0;
  std::int32_t wanted = oid_number(request, 40);
  // Id 40 is either a linked id or a negated long id: -7 means long 7 and is replaced by the
  // linked id kept for it. INT32_MIN has no positive counterpart and counts as 0.
  if (wanted < 0) wanted = wanted == INT32_MIN ? 0 : GetLinkedLongId(-wanted);
  const std::int32_t at = IndexOf(id);
  if (at < 0) return 0;
  const _R3_ONELL& found = this->at(at);
  for (const _R3_ONELL& r : longs_) {
    if (!group_equal(r, found)) continue;
    linked->push_back(r.linked_id);
    // The first member stands in until a match is found, so a list without a current entry still
    // names a long.
    if (linked->size() == 1) *long_id = r.id;
    // The last match wins: with linked ids 5, 8, 8 and 8 wanted, current is 3.
    if (r.linked_id == wanted) {
      *current = static_cast<std::int32_t>(linked->size());
      *long_id = r.id;
    }
  }
  return linked->empty() ? 0 : 1;
}

// Counts from 1 in the same table order as FindSameGroupLongs, so a position in that list picks
// the same member here.
int R3LongTable::FindNthSameGroupLong(const DB_PARAM_BLOCK* request, std::int32_t* linked, std::int32_t* long_id) const {
  *linked = 0;
  *long_id = 0;
  std::int32_t id = 0, n = 0;
  if (!text_id(request, &id) || !block_int(request, 20, &n)) return 0;
  const std::int32_t at = IndexOf(id);
  if (at < 0 || n < 1) return 0;
  std::int32_t seen = 0;
  for (const _R3_ONELL& r : longs_) {
    // The counter moves for group members alone, because the first test cuts the expression short.
    // With n = 2 and rows of groups A, B, A, the third row is taken.
    if (!group_equal(r, this->at(at)) || ++seen != n) continue;
    *linked = r.linked_id;
    *long_id = r.id;
    return 1;
  }
  return 0;
}

// Succeeds as soon as the long exists; a missing catalogue object or unreadable material just
// leaves the material name empty.
int R3LongTable::GetLongNames(std::string* group, std::string* material, std::int32_t* linked, std::int32_t id) const {
  group->clear();
  material->clear();
  *linked = 0;
  const std::int32_t at = IndexOf(id);
  if (at < 0) return 0;
  *group = this->at(at).group_name;
  if (catmem_catalogue) {
    DB_MATERIAL_INFO m{};
    // The negated id asks for the material of a long, as a positive one would mean a plain
    // material.
    if (catmem_catalogue->GetMaterialInfoByOid(&m, db_oid_of(-id))) *material = m.name;
  }
  *linked = this->at(at).linked_id;
  return 1;
}

// ---- Long elements (1001, 1010) and angle covers (1011)

int R3LongTable::AnswerLongById(DB_PARAM_BLOCK* b) const {
  bool has = false;
  const std::int32_t id = oid_number(b, 40, &has);
  DB_LONG_INFO l{};
  // The found flag is tested so that a request without id 40 is not taken as one for long 0.
  if (!count() || !has || !GetLongInfoById(&l, id)) return 0;
  DbAnswer a(1001);
  long_answer(&a, l);
  return a.commit(b);
}

// Number 20 is the type and 21 a 1-based position among its visible longs. The filter and order
// equal those of AnswerLongList, so a list position can be passed straight back; change both
// together.
int R3LongTable::AnswerNthLongOfType(DB_PARAM_BLOCK* b) const {
  std::int32_t type = 0, n = 0;
  if (!count() || !block_int(b, 20, &type) || !block_int(b, 21, &n) || n < 1) return 0;
  std::int32_t seen = 0;
  for (std::int32_t i = 0; i < count(); ++i) {
    if (at(i).type != type || !at(i).visible || ++seen != n) continue;
    DB_LONG_INFO l{};
    GetLongInfo(&l, i);
    DbAnswer a(1001);
    long_answer(&a, l);
    return a.commit(b);
  }
  return 0;
}

// Finds the long of the same type and linked id that has the requested width. The first match in
// table order is answered, which may be the given long itself; visibility is not tested.
int R3LongTable::AnswerLongOfWidth(DB_PARAM_BLOCK* b) const {
  double width = 0;
  bool has = false;
  const std::int32_t id = oid_number(b, 40, &has);
  if (!count() || !has || !block_num(b, 20, &width)) return 0;
  const std::int32_t from = IndexOf(id);
  if (from < 0) return 0;
  for (std::int32_t i = 0; i < count(); ++i) {
    const _R3_ONELL& r = at(i);
    // Written as a negated "less than" so that a width that is not a number fails the match.
    if (r.type != at(from).type || r.linked_id != at(from).linked_id || !(std::fabs(r.width - width) < kWidthTolerance))
      continue;
    DB_LONG_INFO l{};
    GetLongInfo(&l, i);
    DbAnswer a(1001);
    long_answer(&a, l);
    return a.commit(b);
  }
  return 0;
}

int R3LongTable::AnswerLongList(DB_PARAM_BLOCK* b) const {
  std::int32_t type = 0;
  OID current_oid{};
  if (!count() || !block_int(b, 20, &type)) return 0;
  const bool has_current = block_oid(b, 40, &current_oid) != 0;
  // Without id 40, or with an unknown one, this is -1 and the list is answered with position 0.
  const std::int32_t current = has_current ? IndexOf(db_oid_number(current_oid)) : -1;
  std::vector<std::string> names;
  std::int32_t position = 0;
  for (std::int32_t i = 0; i < count(); ++i) {
    if (at(i).type != type || !at(i).visible) continue;
    names.emplace_back(at(i).group_name);
    // The current long is marked through its master, since the listed row carries the master's id.
    // If long 12 has master 10 and long 10 is the third name, the position is 3.
    if (current >= 0 && position == 0 && at(i).id == at(current).master_id)
      position = static_cast<std::int32_t>(names.size());
  }
  if (names.empty()) return 0;
  DbAnswer a(1010);
  a.name_list(names, {position});
  a.oid(40, current_oid);
  return a.commit(b);
}

int R3LongTable::AnswerAngleCoverById(DB_PARAM_BLOCK* b) const {
  std::int32_t reference = 0;
  // Covers are addressed by a negated long id, -7 for long 7. INT32_MIN is refused because
  // negating it would overflow.
  if (!count() || !block_int(b, 20, &reference) || reference >= 0 || reference == INT32_MIN) return 0;
  const std::int32_t i = IndexOf(-reference);
  // A picture file name that is empty or just spaces means the long has no cover.
  if (i < 0 || trimmed(at(i).picture_file).empty()) return 0;
  DB_ANGLE_COVER c{};
  GetAngleCoverInfo(&c, i);
  DbAnswer a(1011);
  cover_answer(&a, c);
  return a.commit(b);
}

// Unlike the long lookups, n counts from 0 here: the test compares before the increment, so n = 0
// takes the first row with the id.
int R3LongTable::AnswerNthAngleCover(DB_PARAM_BLOCK* b) const {
  std::int32_t reference = 0, n = 0;
  if (!count() || !block_int(b, 20, &reference) || !block_int(b, 21, &n) || reference >= 0 ||
      reference == INT32_MIN || n < 0)
    return 0;
  std::int32_t seen = 0;
  for (std::int32_t i = 0; i < count(); ++i) {
    if (at(i).id != -reference || seen++ != n) continue;
    DB_ANGLE_COVER c{};
    GetAngleCoverInfo(&c, i);
    DbAnswer a(1011);
    cover_answer(&a, c);
    return a.commit(b);
  }
  return 0;
}

int R3LongTable::AnswerAngleCoverList(DB_PARAM_BLOCK* b) const {
  std::int32_t reference = 0, current = 0;
  if (!count() || !block_int(b, 20, &reference) || !block_int(b, 21, &current) || reference >= 0 ||
      reference == INT32_MIN)
    return 0;
  std::vector<std::string> names;
  // Starts as the first table row's id, which goes back negated in number 20 when current matches
  // none of the listed rows.
  std::int32_t position = 0, current_id = at(0).id;
  for (std::int32_t i = 0; i < count(); ++i) {
    if (at(i).id != -reference) continue;
    DB_ANGLE_COVER c{};
    GetAngleCoverInfo(&c, i);
    names.emplace_back(c.name);
    // Current is a negated id as well; the first listed row that matches fixes the position.
    if (position == 0 && at(i).id == -current) {
      position = static_cast<std::int32_t>(names.size());
      current_id = at(i).id;
    }
  }
  if (names.empty()) return 0;
  DbAnswer a(1010);
  a.name_list(names, {position});
  a.num(20, -current_id);
  return a.commit(b);
}

int R3LongTable::AnswerLongDetails(DB_PARAM_BLOCK* b) const {
  std::int32_t reference = 0, kind = 0;
  OID echo{};
  if (!count() || !block_oid(b, 40, &echo) || !block_int(b, 20, &kind)) return 0;
  reference = db_oid_number(echo);
  // Negative references alone belong to longs; R3_LL::AnswerDetails sends those here and handles
  // the others itself.
  if (reference >= 0 || reference == INT32_MIN) return 0;
  const std::int32_t i = IndexOf(-reference);
  if (i < 0) return 0;
  const _R3_ONELL& r = at(i);
  DbAnswer a(1007);
  // Codes are grouped by kind: kind 2 answers 2001, 2002 and so on. An unknown kind is refused in
  // the switch below, which is still in time because nothing is allocated before commit.
  const int x = kind * 1000;
  a.oid(x + 1, echo);
  a.num(x + 2, kind);
  a.text(x + 3, r.name, 255);
  switch (kind) {
    case 1:
      a.num(1004, r.width);
      a.num(1005, r.height);
      a.num(1006, r.value3);
      break;
    case 2:
      // Tells a long with its own profile file (1) from one without (100).
      a.num(2004, r.profile_file[0] ? 1 : 100);
      a.text(2005, r.profile_file, 255);
      a.num(2006, r.width);
      a.num(2007, r.height);
      a.num(2008, r.value3);
      a.num(2009, r.origin_x);
      a.num(2010, r.origin_y);
      // Filled with zeros so that kind 2 covers 2004..2014, the same codes as for a material.
      for (int k = 2011; k <= 2014; ++k) a.num(k, 0);
      break;
    case 4:
      a.num(4004, r.width);
      a.num(4005, r.height);
      for (int k = 0; k < 9; ++k) a.num(4006 + k, r.params[k]);
      break;
    default:
      return 0;
  }
  return a.commit(b);
}

// ---- Details and materials of the catalogue object (1006, 1007)

int R3_LL::AnswerDetails(DB_PARAM_BLOCK* b) {
  OID echo{};
  std::int32_t kind = 0;
  if (!block_oid(b, 40, &echo)) return 0;
  const std::int32_t reference = db_oid_number(echo);
  // A negative reference is a long and goes to the long table with the block unchanged; from here
  // on the reference is a material code.
  if (reference < 0) return long_table ? long_table->AnswerLongDetails(b) : 0;
  _R3_ONEMT m{};
  if (!block_int(b, 20, &kind) || !connected() || !ReadMaterial(&m, reference, 1)) return 0;
  DbAnswer a(1007);
  const int x = kind * 1000;
  a.oid(x + 1, echo);
  a.num(x + 2, kind);
  a.text(x + 3, m.name, 255);
  switch (kind) {
    case 1:
      for (int k = 1004; k <= 1006; ++k) a.num(k, 0);
      break;
    case 2: {
      // Materials that are no cover keep 0.5. A cover whose value10 is 0 gives its own value8;
      // otherwise value10 is the code of another material whose value8 is taken, or 0 if that one
      // cannot be read.
      double cover_value = 0.5;
      if (IsCoverMaterial(m.code)) {
        std::int32_t other = 0;
        if (!catmem_whole(m.value10, &other)) other = 0;
        _R3_ONEMT o{};
        cover_value = other == 0 ? m.value8 : ReadMaterial(&o, other, 1) ? o.value8 : 0;
      }
      a.num(2004, IsCoverMaterial(m.code) ? 1000 : 100);
      a.text(2005, "");
      a.num(2006, cover_value);
      a.num(2007, 50);
      a.num(2008, 4000);
      for (int k = 2009; k <= 2014; ++k) a.num(k, 0);
      break;
    }
    case 4: {
      const double values[] = {1, 1, 50, 100, 100, 100, 100, 600, 400, 100, 0};
      // Constants for 4004..4014, the same eleven codes that a long fills from its width, height
      // and parameters.
      for (int k = 0; k < 11; ++k) a.num(4004 + k, values[k]);
      break;
    }
    default:
      return 0;
  }
  return a.commit(b);
}

int R3_LL::AnswerSameGroupList(DB_PARAM_BLOCK* b) {
  std::vector<std::int32_t> linked;
  std::int32_t current = 0, long_id = 0;
  if (!long_table || !long_table->FindSameGroupLongs(b, &linked, &current, &long_id)) return 0;
  std::vector<std::string> names;
  for (const std::int32_t code : linked) {
    DB_MATERIAL_INFO m{};
    // An unreadable material gets a placeholder name instead of being skipped, because current is
    // a position in the linked list and both must stay aligned.
    names.push_back(GetMaterialInfo(&m, code) ? std::string(m.name) : plat::c_format("<mtid = %d>", code));
  }
  const auto n = static_cast<std::int32_t>(names.size());
  // 0 means no current entry and has to stay 0; clamping it would mark the first name.
  if (current != 0) current = std::clamp(current, 1, n);
  DbAnswer a(1006);
  a.name_list(names, {current});
  // Both ids carry the same long, negated so that later requests recognise it as a long.
  a.oid(40, db_oid_of(-long_id));
  a.oid(41, db_oid_of(-long_id));
  return a.commit(b);
}

int R3_LL::AnswerNthSameGroup(DB_PARAM_BLOCK* b) {
  std::int32_t linked = 0, long_id = 0;
  DB_MATERIAL_INFO m{};
  // The material is requested by the negated long id, not by the linked id that the lookup also
  // returns.
  if (!long_table || !long_table->FindNthSameGroupLong(b, &linked, &long_id) || !GetMaterialInfo(&m, -long_id))
    return 0;
  DbAnswer a(1006);
  catmem_material_answer(&a, m);
  return a.commit(b);
}

// ---- Parameter-value lists (1006, list kinds 201..213)

namespace {

// Parallel lists: texts[i] belongs to values[i], so both must grow together.
struct ValueList {
  std::vector<std::int32_t> values;
  std::vector<std::string> texts;
};

// Writes the bytes lowest first, eight digits in all: 1 becomes "01000000" and 0x12345678 becomes
// "78563412".
std::string hex_prefix(std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  std::string out;
  for (int byte = 0; byte < 4; ++byte) out += plat::c_format("%02X", (u >> (8 * byte)) & 0xFFu);
  return out;
}

}  // namespace

// Succeeds with empty lists when no row matches, so a caller that needs an item must test for
// that. A failed query (-1) and a missing VALUE column (-2) are reported before 0 is returned.
int R3_LL::query_list(std::int32_t parid, std::vector<std::int32_t>* values, std::vector<std::string>* texts) {
  const std::string sql =
      plat::c_format("SELECT * FROM %s WHERE PARID = %d AND VALUE <> 0 ORDER BY TVALUE ASC", table('s').c_str(), parid);
  const int got = param_values(sql, values, texts);
  if (got == -1) catmem_report(CATMEM_TXT_QUERY, sql.c_str());
  if (got == -2) catmem_report(CATMEM_TXT_FIELD, table('s').c_str(), "VALUE");
  return got >= 0 ? 1 : 0;
}

// The material a list or pick of kind 205 starts from: the cover map's, else read.
int R3_LL::material_of(std::int32_t code, _R3_ONEMT* out) {
  if (const _R3_ONEMT* m = cover_materials.find(code)) {
    *out = *m;
    return 1;
  }
  return ReadMaterial(out, code, 1);
}

// Chooses where the values of a kind come from and how many places may be marked, without reading
// the list. AnswerParamValueList and AnswerParamMaterial both go through it, so a list and a pick
// draw on the same source. Branches that set just the query count on the default source being
// QUERY.
int R3_LL::list_source(int kind, std::int32_t reference, std::int32_t first_mark, std::int32_t n, ListSource* s) {
  *s = ListSource{};
  // A negative reference names a long; INT32_MIN cannot be negated and is treated as no long.
  const bool by_long = reference < 0 && reference != INT32_MIN;
  _R3_ONELL l{};
  const bool long_exists = by_long && long_table && long_table->GetLongRecord(&l, -reference);
  auto p = [&](int k) {
    std::int32_t v = 0;
    return catmem_whole(l.params[k], &v) ? v : 0;
  };
  s->limit = std::clamp(n, 0, 4);
  switch (kind) {
    case 201:
      if (by_long) {
        // Parameter 0 of the long names the value list, with -18 as the fallback. If the long does
        // not exist the list is still given, but limit 0 leaves it unmarked.
        s->query = long_exists && p(0) != 0 ? p(0) : -18;
        if (!long_exists) s->limit = 0;
      } else if (cover_map_exists) {
        s->from = ListSource::COVER;
      } else {
        s->query = -18;
      }
      return 1;
    case 205: {
      _R3_ONEMT m{};
      if (!material_of(first_mark, &m)) return 0;
      s->material = m;
      std::int32_t v10 = 0;
      if (!catmem_whole(m.value10, &v10)) v10 = 0;
      // With value10 at 0 the long's parameter 1 goes before parameter 0: parameters 4 and 9 query
      // list 9, parameters 4 and 0 query list 4. If neither is set, control leaves this chain for
      // the second-material fallback.
      if (v10 == 0) {
        if (long_exists && (p(1) != 0 || p(0) != 0)) {
          s->query = p(1) != 0 ? p(1) : p(0);
          return 1;
        }
        if (by_long && !long_exists) s->limit = 0;
      } else if (v10 < 0 && catmem_env.negative_param_ids) {
        if (long_exists) {
          s->query = v10;
          return 1;
        }
        if (by_long) s->limit = 0;
      } else {
        s->from = ListSource::ITSELF;
        return 1;
      }
      // Reached when neither the long nor value10 settled the source; the second codes are
      // preferred to list -22.
      if (!second_codes.empty())
        s->from = ListSource::SECOND;
      else
        s->query = -22;
      return 1;
    }
    case 206:
      s->query = catmem_env.param_options[0];
      s->limit = std::clamp(n, 0, 2);
      return 1;
    case 207:
    case 208:
    case 209:
    case 210:
    case 211:
    case 212:
      // Kinds 207, 208, 209 use options 1, 2, 3, and 210, 211, 212 use the same three again with
      // the hex prefix: 211 gives (4 % 3) + 1 = 2.
      s->query = catmem_env.param_options[(kind - 207) % 3 + 1];
      s->limit = 1;
      s->hex = kind >= 210;
      return 1;
    case 213:
      // For this kind number 21 is the parameter id itself, not a count of marks, so nothing is
      // marked.
      s->query = n;
      s->limit = 0;
      s->hex = true;
      return 1;
    default:
      return 0;
  }
}

int R3_LL::AnswerParamValueList(DB_PARAM_BLOCK* b) {
  std::int32_t kind = 0, n = 0;
  if (!connected() || !block_int(b, 20, &kind) || !block_int(b, 21, &n)) return 0;
  const std::int32_t reference = oid_number(b, 40);
  std::int32_t marks[4] = {};
  // Ids 41..44 are the values to mark; a missing one reads as 0.
  for (int k = 0; k < 4; ++k) marks[k] = oid_number(b, 41 + k);
  ListSource s{};
  // Passes id 42, since kind 205 takes its starting material from there.
  if (!list_source(kind, reference, marks[1], n, &s)) return 0;
  ValueList items;
  switch (s.from) {
    case ListSource::QUERY:
      if (!query_list(s.query, &items.values, &items.texts)) return 0;
      break;
    case ListSource::COVER:
      for (const _R3_ONEMT& m : cover_materials.items()) items.values.push_back(m.code), items.texts.emplace_back(m.name);
      break;
    case ListSource::SECOND:
      for (const std::int32_t code : second_codes) {
        // A code without a held record keeps its row with an empty name, so positions still follow
        // second_codes.
        const _R3_ONEMT* m = second_materials.find(code);
        items.values.push_back(code);
        items.texts.emplace_back(m ? m->name : "");
      }
      break;
    case ListSource::ITSELF:
      items.values.push_back(s.material.code);
      items.texts.emplace_back(s.material.name);
      break;
  }
  if (s.hex)
    for (std::size_t i = 0; i < items.values.size(); ++i) items.texts[i] = hex_prefix(items.values[i]) + items.texts[i];
  // Refuses an empty list and also one whose texts are all empty. With the hex prefix each item
  // has at least eight characters, so then just an empty list fails.
  std::size_t joined = 0;
  for (const std::string& t : items.texts) joined += t.size();
  if (joined == 0) return 0;
  // Which mark stands in which place: 205 marks with ids 42..44 (its fourth place stays 0).
  std::int32_t wanted[4] = {marks[0], marks[1], marks[2], marks[3]};
  // Shifts the marks by one, so the first three places look for ids 42, 43 and 44.
  if (kind == 205) wanted[0] = marks[1], wanted[1] = marks[2], wanted[2] = marks[3];
  std::vector<std::int32_t> positions(4, 0);
  // Limit is at most 4, which keeps k inside both arrays; places beyond it stay 0. Without a
  // break, the last of several equal values gives the position.
  for (int k = 0; k < s.limit && !(kind == 205 && k == 3); ++k)
    for (std::size_t i = 0; i < items.values.size(); ++i)
      if (items.values[i] == wanted[k]) positions[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(i + 1);
  // The single entry is marked from id 42 whatever the limit, replacing what the loop found.
  if (s.from == ListSource::ITSELF) positions = {marks[1] == s.material.code ? 1 : 0, 0, 0, 0};
  DbAnswer a(1006);
  a.name_list(items.texts, positions);
  return a.commit(b);
}

int R3_LL::AnswerParamMaterial(DB_PARAM_BLOCK* b) {
  std::int32_t kind = 0, n = 0;
  if (!connected() || !block_int(b, 20, &kind) || !block_int(b, 21, &n)) return 0;
  // Lets through 201 and 205..209; the kinds with a hex prefix can be listed but not picked from.
  if (kind < 201 || kind > 209 || (kind > 201 && kind < 205)) return 0;
  const std::int32_t reference = oid_number(b, 40);
  ListSource s{};
  // A pick carries its starting material in id 41, where the list request has it in 42.
  if (!list_source(kind, reference, oid_number(b, 41), n, &s)) return 0;
  // A 1-based choice that falls back to the first entry: of 4 items, n = 3 takes the third, n = 0
  // or 9 the first. The list must not be empty, as the caller then subtracts 1 and indexes.
  auto chosen = [&](std::size_t count) { return n >= 1 && static_cast<std::size_t>(n) <= count ? n : 1; };
  DB_MATERIAL_INFO m{};
  switch (s.from) {
    case ListSource::COVER: {
      const auto& items = cover_materials.items();
      if (items.empty()) return 0;
      MaterialInfoFromRecord(&m, items[static_cast<std::size_t>(chosen(items.size()) - 1)]);
      break;
    }
    case ListSource::ITSELF:
      MaterialInfoFromRecord(&m, s.material);
      break;
    case ListSource::SECOND: {
      // Needs no test for emptiness, because list_source chooses SECOND just when second_codes has
      // entries.
      const std::int32_t code = second_codes[static_cast<std::size_t>(chosen(second_codes.size()) - 1)];
      if (const _R3_ONEMT* held = second_materials.find(code))
        MaterialInfoFromRecord(&m, *held);
      else if (!GetMaterialInfo(&m, code))
        return 0;
      break;
    }
    case ListSource::QUERY: {
      std::vector<std::int32_t> values;
      std::vector<std::string> texts;
      // A query without rows still succeeds, so the empty list has to be refused before indexing.
      if (!query_list(s.query, &values, &texts) || values.empty()) return 0;
      if (!GetMaterialInfo(&m, values[static_cast<std::size_t>(chosen(values.size()) - 1)])) return 0;
      break;
    }
  }
  DbAnswer a(1006);
  catmem_material_answer(&a, m);
  return a.commit(b);
}
