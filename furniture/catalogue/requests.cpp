/*
 * Carries questions of the furniture module to the slots of the OBdbFunc table and brings the
 * answers back as plain records. A request usually writes a protocol start line, gathers its
 * numbers, texts and ids in a Call, runs it, copies the answers out by number and writes a finish
 * line. The Call owns the parameter block, so answers have to be read, or a list taken, before it
 * goes out of scope. Shared state is the slot table, the bridge connection and the call times kept
 * in furn_module_state. Group choice and the panel list go through catalogue_seams and use no
 * slot.
 */
#include "furniture/catalogue/requests.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/msg/jou.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/protocol/protocol.h"
#include "furniture/state/module_state.h"
#include "platform/text/numfmt.h"

namespace {

// Text resource with the names of the long types; type_name picks one of its fields 0 to 10.
constexpr int kLongTypeNames = 29310;

// Reads the steady clock, which changes of the system time do not move. The value is good for
// differences between two readings and is not a time of day.
std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads the pointer from the table at the time of the call, so a slot filled or emptied between
// two requests counts from the next one. An unlisted slot number and an empty slot both give null.
DbBlockFn slot_function(int slot) {
  const OBDB_FUNCS& t = OBdbFunc;
  switch (slot) {
    case DB_MATERIAL: return t.pMaterial;
    case DB_TYPE_PARS: return t.pTypePars;
    case DB_COLOR: return t.pColor;
    case DB_LONG: return t.pLong;
    case DB_COVER: return t.pCover;
    case DB_ACTION: return t.pAction;
    case DB_EDIT_ITEM: return t.pEditItem;
    case DB_CATEGORY: return t.pCategory;
    case DB_USAGE_VALUE: return t.pUsageValue;
    case DB_ART_EXPORT: return t.pArtExport;
    case DB_ENGINE: return t.pEngine;
    default: return nullptr;
  }
}

// One call of a slot: the request items gathered, the block made, called,
// answers read, and the block freed with the slot's rule at the end.
class Call {
 public:
  Call(int slot, int code) : slot_(slot), code_(code) {}
  // Also runs when a request returned before run(), as the article export does without its slot;
  // the block given to DbBridgeBlockFree is then still zero-filled.
  ~Call() { DbBridgeBlockFree(&b_, slot_); }
  // A copy would hold the same block arrays and free them a second time.
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Returns the call itself so that items can be chained. The order of chaining is the order of
  // the items in the block; n is the item's number, and sections other than 0 are used by
  // DbBridgeAction.
  Call& num(int n, double v, int section = 0) {
    nums_.emplace_back();
    unipar_num_init(&nums_.back(), code_, 1, section, n, v);
    return *this;
  }
  Call& text(int n, const char* v, int section = 0) {
    strs_.emplace_back();
    unipar_str_init(&strs_.back(), code_, 1, section, n, v, 255);
    return *this;
  }
  Call& oid(int n, const OID& v) {
    oids_.emplace_back();
    unipar_oid_init(&oids_.back(), code_, 1, 0, n, &v);
    return *this;
  }
  // The slot's result; `called` tells whether there was a slot.
  int run(bool* called = nullptr) {
    // Starts from an empty block without freeing an earlier one, so run() belongs once to each
    // Call.
    b_ = DB_PARAM_BLOCK{};
    b_.connection = furn_module_state.db_bridge_connection;
    // The counts must be those of the three vectors, because the copies below write that many
    // elements into the block's arrays.
    DbBridgeBlockInit(&b_, static_cast<int>(nums_.size()), static_cast<int>(strs_.size()), static_cast<int>(oids_.size()));
    std::copy(nums_.begin(), nums_.end(), b_.nums);
    std::copy(strs_.begin(), strs_.end(), b_.strs);
    std::copy(oids_.begin(), oids_.end(), b_.oids);
    const DbBlockFn f = slot_function(slot_);
    // Tells an empty slot from a slot that answered 0; both give the result 0.
    if (called) *called = f != nullptr;
    return f ? f(&b_) : 0;
  }
  // For answers that need a look at Key1 or Key3, which the get methods do not offer. The block
  // stays the property of the Call.
  DB_PARAM_BLOCK* block() { return &b_; }
  void release() { DbBridgeBlockFree(&b_, slot_); }

  // A missing answer, or a number unipar_whole refuses, leaves *out as it was. That is why callers
  // zero their records before unpacking.
  void get(int n, std::int32_t* out) const {
    double v = 0;
    std::int32_t w = 0;
    if (answer_num(&b_, n, &v) && unipar_whole(v, &w)) *out = w;
  }
  void get(int n, double* out) const { answer_num(&b_, n, out); }
  void get(int n, OID* out) const { answer_oid(&b_, n, out); }
  void get(int n, char* out, std::size_t size, std::size_t max) const {
    std::string t;
    if (!answer_text(&b_, n, &t)) return;
    // Cuts to the smaller of max and size - 1, which leaves room for the terminator. With size 51
    // and max 50, an answer of 60 characters becomes 50 and 51 bytes are copied. The size must be
    // at least 1, since size - 1 is unsigned.
    t.resize(std::min(t.size(), std::min(max, size - 1)));
    std::memcpy(out, t.c_str(), t.size() + 1);
  }

 private:
  int slot_, code_;
  DB_PARAM_BLOCK b_{};
  std::vector<_NumUniPar> nums_;
  std::vector<_StrUniPar> strs_;
  std::vector<_OidUniPar> oids_;
};

std::string oid_text(const OID* id) {
  char t[64] = "";
  DbBridgeFormatOid(t, sizeof t, id);
  return t;
}

// Writes the closing protocol line for the same slot and command as the ProtLogStart before it; ok
// selects the OK or NAK wording.
void finish(int slot, int command, bool ok) {
  ProtLogFinish(slot, plat::c_format(ok ? "команда = %d -> OK" : "команда = %d -> NAK", command).c_str(), 0);
}

// Writes a start and a finish line, so a refused command shows up in the protocol as a pair
// although no slot was called.
int unknown(int slot, int command) {
  ProtLogStart(slot, plat::c_format("неизвестная команда = %d", command).c_str(), 0);
  finish(slot, command, false);
  return 0;
}

// A null pointer and an id of zero bytes count alike as no id, so callers may pass either.
bool is_null(const OID* id) {
  const OID zero{};
  return !id || std::memcmp(id, &zero, sizeof zero) == 0;
}

// Cuts the text to size - 1 characters and terminates it. The text must not lie in the out buffer,
// as snprintf does not allow overlap.
void copy_name(char* out, std::size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

void unpack_material(const Call& c, DB_MATERIAL_INFO* m) {
  c.get(1001, &m->id);
  c.get(1002, &m->second_id);
  c.get(1003, &m->third_id);
  c.get(1004, m->name, sizeof m->name, 255);
  c.get(1005, m->code, sizeof m->code, 32);
  c.get(1006, &m->value6);
  c.get(1007, &m->value7);
  c.get(1008, &m->kind);
  c.get(1009, &m->fourth_id);
  c.get(1010, &m->value10);
  c.get(1011, &m->value11);
  c.get(1012, &m->factor);
}

void unpack_long(const Call& c, DB_LONG_INFO* l) {
  c.get(1001, &l->id);
  c.get(1002, &l->type);
  c.get(1003, l->name, sizeof l->name, 50);
  c.get(1004, l->category, sizeof l->category, 50);
  c.get(1005, &l->length);
  c.get(1006, &l->second_length);
  c.get(1007, &l->default_width);
  c.get(1008, &l->cover_number);
  // Answers 1009 to 1016 fill ids[0] to ids[7] in order; one that is missing leaves its id
  // untouched.
  for (int k = 0; k < 8; ++k) c.get(1009 + k, &l->ids[k]);
}

void unpack_cover(const Call& c, DB_ANGLE_COVER* a) {
  c.get(1001, &a->number);
  c.get(1002, a->name, sizeof a->name, 50);
  c.get(1003, a->second_name, sizeof a->second_name, 50);
  c.get(1004, &a->value4);
  c.get(1005, a->file_name, sizeof a->file_name, 255);
  c.get(1006, a->picture_name, sizeof a->picture_name, 255);
  // The values start at answer 1011, not right after 1006: k = 0 reads 1011 and k = 9 reads 1020.
  for (int k = 0; k < 10; ++k) c.get(1011 + k, &a->values[k]);
}

// A list answer into the request (the arrays leave the block with it).
void take_list(Call& c, int slot, DB_REQUEST* r) {
  // Overwrites r->list without looking at it, so a caller reusing a request has to deal with the
  // former list first.
  r->list = DbBridgeTakeListAnswer(c.block(), slot);
}

std::string type_name(double number) {
  // The range is tested before the cast, since casting a double too large for int is undefined.
  // 3.7 gives field 3; -1, 10 and NaN give field 10.
  const int t = number >= 0 && number < 10 ? static_cast<int>(number) : 10;
  const char* name = txt_res_field(kLongTypeNames, t);
  return name ? name : "";
}

}  // namespace

// The kind matters just for a null id, where it picks the standard record. With a real id it is
// not sent, and the kind in the record comes from answer 1008.
int DbBridgeGetMaterial(DB_MATERIAL_INFO* m, const OID* id, int kind) {
  *m = DB_MATERIAL_INFO{};
  if (is_null(id)) {
    const char* name = kind == 2 ? "Профильный Стд" : kind == 4 ? "Балюстрада Стд" : "Листовой Стд";
    const char* code = kind == 2 ? "ПРФстд" : kind == 4 ? "БЛСТРстд" : "ЛСТстд";
    copy_name(m->name, sizeof m->name, name);
    copy_name(m->code, sizeof m->code, code);
    // Kinds other than 2 and 4 fall back to the sheet record: a kind of 3 gives the sheet name and
    // code, and 1 is stored.
    m->kind = kind == 2 || kind == 4 ? kind : 1;
    m->factor = 1.0;
    return 1;
  }
  const std::string shown = oid_text(id);
  ProtLogStart(DB_MATERIAL, plat::c_format("команда = %d, MatID = '%s'", 0, shown.c_str()).c_str(), 0);
  Call c(DB_MATERIAL, 1006);
  c.num(1, 0).oid(40, *id);
  // The two times enclose the slot call alone, without the protocol lines. They are also set when
  // the slot is empty.
  furn_module_state.db_call_start_ms = steady_ms();
  const bool ok = c.run() != 0;
  furn_module_state.db_call_end_ms = steady_ms();
  if (ok) unpack_material(c, m);
  ProtLogFinish(DB_MATERIAL,
                plat::c_format(ok ? "команда = %d, MatID = '%s' -> OK" : "команда = %d, MatID = '%s' -> NAK", 0,
                               shown.c_str())
                    .c_str(),
                0);
  return ok ? 1 : 0;
}

// Commands 2 and 4 answer with one material in m. Commands 1 and 3 answer with a list in the
// request and leave m zero-filled.
int DbBridgeCommand(DB_MATERIAL_INFO* m, DB_REQUEST* r) {
  *m = DB_MATERIAL_INFO{};
  const int command = r->command;
  ProtLogStart(DB_MATERIAL, plat::c_format("команда = %d", command).c_str(), 0);
  if (command < 1 || command > 4) {
    finish(DB_MATERIAL, command, false);
    return 0;
  }
  Call c(DB_MATERIAL, 1006);
  c.num(1, command).num(2, r->argument);
  // Item numbers mean the same in the four commands: 2 the argument, 20 and 21 the numbers, 61 the
  // text, from 40 on the ids. The commands differ in which of them they send.
  if (command == 1) c.text(61, r->text).oid(40, r->ids[0]);
  if (command == 2) c.num(20, r->number_a).text(61, r->text);
  if (command == 3) {
    c.num(20, r->number_a).num(21, r->number_b);
    // All five ids of the request go out, as items 40 to 44, zero ones included.
    for (int k = 0; k < 5; ++k) c.oid(40 + k, r->ids[k]);
  }
  if (command == 4) c.num(20, r->number_a).num(21, r->number_b).oid(40, r->ids[0]).oid(41, r->ids[1]);
  const bool ok = c.run() != 0;
  if (ok) {
    if (command == 1 || command == 3) {
      take_list(c, DB_MATERIAL, r);
      if (command == 1) {
        // Command 1 writes back into the request: answers 40 and 41 replace ids[0] and ids[1], so
        // sending the same request again starts from the answered ids. Without an answer the old
        // ids stay.
        c.get(40, &r->ids[0]);
        c.get(41, &r->ids[1]);
      }
    } else {
      unpack_material(c, m);
    }
  }
  finish(DB_MATERIAL, command, ok);
  return ok ? 1 : 0;
}

int DbBridgeRequestLong(DB_LONG_INFO* l, DB_REQUEST* r) {
  *l = DB_LONG_INFO{};
  // The switch builds the protocol text and also rejects unknown commands, before a Call exists or
  // anything is logged as started.
  const int command = r->command;
  std::string line;
  switch (command) {
    case 0: line = plat::c_format("дай длинномер по llid = '%s'", oid_text(&r->ids[0]).c_str()); break;
    case 1: line = plat::c_format("дай список с типом '%s'", type_name(r->number_a).c_str()); break;
    case 2:
      // The casts serve the protocol text; the slot receives both numbers as doubles. number_b has
      // to fit an int.
      line = plat::c_format("дай №%d из списка с типом '%s'", static_cast<int>(r->number_b),
                            type_name(r->number_a).c_str());
      break;
    case 3: line = plat::c_format("дай длинномер другой ширины по '%s'", oid_text(&r->ids[0]).c_str()); break;
    default: return unknown(DB_LONG, command);
  }
  ProtLogStart(DB_LONG, line.c_str(), 0);
  // A request by id goes out under code 1010, the other three under 1006.
  Call c(DB_LONG, command == 0 ? 1010 : 1006);
  c.num(1, command);
  if (command == 0) c.oid(40, r->ids[0]);
  if (command == 1) c.num(2, r->argument).num(20, r->number_a).oid(40, r->ids[0]);
  if (command == 2) c.num(2, r->argument).num(20, r->number_a).num(21, r->number_b);
  // number_a is the wanted width here (see DbBridgeGetLongOtherWidth), while in commands 1 and 2
  // the same field and item 20 hold the type number.
  if (command == 3) c.num(2, r->argument).num(20, r->number_a).oid(40, r->ids[0]);
  const bool ok = c.run() != 0;
  // Command 1 brings a list and leaves l zero-filled; the others unpack one element into l.
  if (ok && command == 1) {
    take_list(c, DB_LONG, r);
    c.get(40, &r->ids[0]);
  } else if (ok) {
    unpack_long(c, l);
  }
  finish(DB_LONG, command, ok);
  return ok ? 1 : 0;
}

int DbBridgeGroupRequest(int* out, int list_kind, int code, int group) {
  if (code != 1 && code != 2) return 0;
  if (!catalogue_seams.group_request) return 0;
  // Starts as the given group, so a chooser that accepts without changing it gives that group
  // back. out may be null, and code 2 leaves it alone.
  int chosen = group;
  if (!catalogue_seams.group_request(list_kind, code, group, &chosen)) return 0;
  if (code == 1 && out) *out = chosen;
  return 1;
}

int DbBridgeRequestList(DB_ANGLE_COVER* a, DB_REQUEST* r) {
  *a = DB_ANGLE_COVER{};
  const int command = r->command;
  if (command < 0 || command > 2) return unknown(DB_COVER, command);
  // Used for the protocol text; the slot gets number_a as it is. The number has to fit an int for
  // the cast.
  const int number = static_cast<int>(r->number_a);
  ProtLogStart(DB_COVER,
               plat::c_format(command == 0 ? "дай угл. покрытие по acid = '%d'" : "дай список для %d", number).c_str(), 0);
  Call c(DB_COVER, 1011);
  c.num(1, command);
  // Command 0 needs just the cover's number. Commands 1 and 2 also send the argument and the
  // second number.
  if (command == 0)
    c.num(20, r->number_a);
  else
    c.num(2, r->argument).num(20, r->number_a).num(21, r->number_b);
  const bool ok = c.run() != 0;
  // Command 1 answers with a list and replaces ids[0] by answer 40; commands 0 and 2 fill the
  // cover record.
  if (ok && command == 1) {
    take_list(c, DB_COVER, r);
    c.get(40, &r->ids[0]);
  } else if (ok) {
    unpack_cover(c, a);
  }
  finish(DB_COVER, command, ok);
  return ok ? 1 : 0;
}

namespace {

// The detail request of a kind: the slot's result; the answers stay in the call.
int details(Call* c, int kind, const OID* id, const char* what) {
  const std::string start = plat::c_format("%s по id = '%s'", what, oid_text(id).c_str());
  ProtLogStart(DB_TYPE_PARS, start.c_str(), 0);
  // Item 20 is the detail kind: 1 sheet, 2 profile, 4 baluster. The answers of a kind are numbered
  // from kind * 1000 + 1, so callers read 1001, 2001 or 4001 onwards.
  c->num(20, kind).oid(40, *id);
  return c->run();
}

// Repeats the text of the start line so the finish line can be read by itself. The name is added
// for a nonzero result, so call this after unpacking.
void details_finish(const char* what, const OID* id, int result, const char* name) {
  const std::string start = plat::c_format("%s по id = '%s'", what, oid_text(id).c_str());
  ProtLogFinish(DB_TYPE_PARS,
                (result ? plat::c_format("%s; res = %d, имя = '%s'", start.c_str(), result, name)
                        : plat::c_format("%s; res = %d", start.c_str(), result))
                    .c_str(),
                0);
}

}  // namespace

int DbBridgeGetSheetMaterial(DB_SHEET_DETAILS* d, const OID* id) {
  *d = DB_SHEET_DETAILS{};
  // The standard sheet is returned before the protocol and the slot are touched, so no log line
  // shows for it.
  if (is_null(id)) {
    d->kind = 1;
    copy_name(d->name, sizeof d->name, "Лист 16 стд");
    d->d1 = 1200.0, d->d2 = 16.0, d->d3 = 4000.0;
    return 1;
  }
  const char* what = "дай подробности листового материала";
  // The Call is made here and not inside details(), because its answers are read after details()
  // has returned.
  Call c(DB_TYPE_PARS, 1007);
  const int result = details(&c, 1, id, what);
  if (result) {
    c.get(1001, &d->id);
    c.get(1002, &d->kind);
    c.get(1003, d->name, sizeof d->name, 255);
    c.get(1004, &d->d1);
    c.get(1005, &d->d2);
    c.get(1006, &d->d3);
  }
  details_finish(what, id, result, d->name);
  return result ? 1 : 0;
}

int DbBridgeGetProfile(DB_PROFILE_DETAILS* d, const OID* id) {
  *d = DB_PROFILE_DETAILS{};
  if (is_null(id)) {
    d->kind = 2;
    copy_name(d->name, sizeof d->name, "Плинтус треугольный стд");
    d->type = 103;
    d->sizes[0] = 30.0, d->sizes[1] = 50.0;
    return 1;
  }
  const char* what = "дай подробности профиля";
  Call c(DB_TYPE_PARS, 1007);
  const int result = details(&c, 2, id, what);
  if (result) {
    c.get(2001, &d->id);
    c.get(2002, &d->kind);
    c.get(2003, d->name, sizeof d->name, 255);
    c.get(2004, &d->type);
    c.get(2005, d->file_name, sizeof d->file_name, 255);
    // The answers lie in another order than the fields: 2006 to 2008 go to sizes and 2009 to 2014
    // to values.
    for (int k = 0; k < 6; ++k) c.get(2009 + k, &d->values[k]);
    for (int k = 0; k < 3; ++k) c.get(2006 + k, &d->sizes[k]);
  }
  details_finish(what, id, result, d->name);
  return result ? 1 : 0;
}

int DbBridgeGetBalusterMaterial(DB_BALUSTER_DETAILS* d, const OID* id) {
  *d = DB_BALUSTER_DETAILS{};
  if (is_null(id)) {
    d->kind = 4;
    copy_name(d->name, sizeof d->name, "Балюстрада стд");
    // The ten defaults stand in the order of answers 4004 to 4013: 60.0 is what 4004 would bring,
    // the last 100.0 what 4013 would.
    const double v[10] = {60.0, 200.0, 50.0, 50.0, 100.0, 100.0, 100.0, 600.0, 400.0, 100.0};
    std::copy(std::begin(v), std::end(v), d->values);
    return 1;
  }
  const char* what = "дай подробности балюстрадного материала";
  Call c(DB_TYPE_PARS, 1007);
  const int result = details(&c, 4, id, what);
  if (result) {
    c.get(4001, &d->id);
    c.get(4002, &d->kind);
    c.get(4003, d->name, sizeof d->name, 255);
    // k = 9 reads 4013, which is why the separate value14 follows with 4014.
    for (int k = 0; k < 10; ++k) c.get(4004 + k, &d->values[k]);
    c.get(4014, &d->value14);
  }
  details_finish(what, id, result, d->name);
  return result ? 1 : 0;
}

// Unlike the material and detail requests, this returns the slot's result unchanged, so callers
// should test for nonzero and not for 1. For a null id the painter argument is ignored and the
// default painter is set.
int DbBridgeGetColor(DB_COLOR_INFO* col, const OID* id, int painter) {
  *col = DB_COLOR_INFO{};
  if (painter < 0) painter = DB_DEFAULT_PAINTER;
  if (is_null(id)) {
    copy_name(col->name, sizeof col->name, "сосна");
    copy_name(col->code, sizeof col->code, "сос");
    col->painter = DB_DEFAULT_PAINTER;
    return 1;
  }
  const std::string start = plat::c_format("дай цвет по id = '%s'", oid_text(id).c_str());
  ProtLogStart(DB_COLOR, start.c_str(), 0);
  Call c(DB_COLOR, 1008);
  c.oid(1, *id);
  furn_module_state.db_call_start_ms = steady_ms();
  const int result = c.run();
  furn_module_state.db_call_end_ms = steady_ms();
  if (result) {
    // Only the colour request's own texts (code 1008) count.
    const DB_PARAM_BLOCK* b = c.block();
    for (int i = 0; b->ans_strs && i < b->ans_str_count; ++i) {
      const _StrUniPar& s = b->ans_strs[i];
      if (s.Key1 != 1008) continue;
      // strnlen keeps the read inside Text even when the answer fills it without a terminator.
      // When two answers carry the same ParCode, the later one wins.
      const std::string t(s.Text, strnlen(s.Text, sizeof s.Text));
      if (s.ParCode == 2) copy_name(col->name, sizeof col->name, t.substr(0, 64).c_str());
      if (s.ParCode == 3) copy_name(col->code, sizeof col->code, t.substr(0, 32).c_str());
      if (s.ParCode == 4) copy_name(col->description, sizeof col->description, t.c_str());
    }
    c.get(5, &col->look);
    // The record takes the id that was asked for, not one out of the answer.
    col->id = *id;
    // Without a painter_known function no painter counts as known, and the colour gets the default
    // one.
    const bool known = catalogue_seams.painter_known && catalogue_seams.painter_known(painter);
    col->painter = known ? painter : DB_DEFAULT_PAINTER;
  }
  ProtLogFinish(DB_COLOR,
                plat::c_format("%s; res = %d, Name = '%s' ('%s'), Раскрашиватель = '%s'", start.c_str(), result,
                               col->name, col->code, "?")
                    .c_str(),
                0);
  return result;
}

int DbBridgeNotify(int value) {
  ProtLogStart(DB_ACTION, plat::c_format("команда = %d", value).c_str(), 0);
  // Tested here and not left to run(), which would give 0 for an empty slot instead of the value
  // itself.
  if (!OBdbFunc.pAction) {
    ProtLogFinish(DB_ACTION, plat::c_format("результат = %d", value).c_str(), 0);
    return value;
  }
  Call c(DB_ACTION, 1012);
  c.num(1, value);
  const int result = c.run();
  ProtLogFinish(DB_ACTION, plat::c_format("результат = %d", result).c_str(), 0);
  return result;
}

int DbBridgeAsk3(OID* id_out, int a, int b, int c_value) {
  ProtLogStart(DB_EDIT_ITEM, plat::c_format("команда = %d", b).c_str(), 0);
  if (b < 0 || b > 2) {
    finish(DB_EDIT_ITEM, b, false);
    return 0;
  }
  Call c(DB_EDIT_ITEM, 1013);
  // The arguments change places on the way: b is the command and goes first, a becomes item 2 and
  // c_value item 3.
  c.num(1, b).num(2, a).num(3, c_value);
  const bool ok = c.run() != 0;
  if (ok && id_out) {
    // Starts at 0, so a successful call without answer 4 sets the number to 0. The other fields of
    // id_out are not touched.
    std::int32_t answer = 0;
    c.get(4, &answer);
    id_out->kind = static_cast<std::uint32_t>(answer);
  }
  finish(DB_EDIT_ITEM, b, ok);
  return ok ? 1 : 0;
}

// The number is an output in both modes and in mode 1 an input as well, so the pointer must be
// valid in either. name_out is written in mode 1 only.
int DbBridgeCategory(int mode, const char* text, std::int32_t* number, char name_out[51]) {
  if (mode != 0 && mode != 1) return unknown(DB_CATEGORY, mode);
  ProtLogStart(DB_CATEGORY,
               (mode == 0 ? plat::c_format("категория = '%s'", text) : plat::c_format("#%d, категория = '%s'", *number, text))
                   .c_str(),
               0);
  Call c(DB_CATEGORY, 1014);
  c.num(1, mode);
  if (mode == 1) c.num(3, *number);
  c.text(2, text);
  const int result = c.run();
  if (!result) {
    finish(DB_CATEGORY, mode, false);
    return 0;
  }
  c.get(5, number);
  if (mode == 1) c.get(4, name_out, 51, 50);
  return result;
}

// The text buffer is both question and answer. On NAK, or without answer 3, it keeps what the
// caller put in; a longer answer is cut to 255 characters.
int DbBridgeValueByCode(int code, char text[256], std::int32_t* kind_out) {
  ProtLogStart(DB_USAGE_VALUE, plat::c_format("команда = %d", code).c_str(), 0);
  Call c(DB_USAGE_VALUE, 1015);
  c.num(2, code).text(3, text);
  const bool ok = c.run() != 0;
  if (ok) {
    std::string t;
    if (answer_text(c.block(), 3, &t)) copy_name(text, 256, t.c_str());
    c.get(4, kind_out);
  }
  finish(DB_USAGE_VALUE, code, ok);
  return ok ? 1 : 0;
}

int DbBridgeArtExport(std::string* message, std::string* command) {
  ProtLogStart(DB_ART_EXPORT, plat::c_format("Команда = %d", message ? 1 : 0).c_str(), 0);
  Call c(DB_ART_EXPORT, 1020);
  c.num(1, 0).num(2, 0);
  // Tested before run() so that the journal shows a call of the slot only when one takes place.
  if (!OBdbFunc.pArtExport) {
    ProtLogFinish(DB_ART_EXPORT, "NAK", 1);
    return 0;
  }
  jou_append("Вызов OBdbFunc.pArtExport", 1, 0);
  const int result = c.run();
  // A positive result is success and is returned as 1. Zero and negative results differ in the
  // journal text, but both return 0 and leave the caller's strings unchanged.
  if (result > 0) {
    jou_append("Возврат (успешный) из OBdbFunc.pArtExport", 1, 0);
    std::string t;
    if (message && answer_text(c.block(), 1, &t)) *message = t;
    if (command && answer_text(c.block(), 2, &t)) *command = t;
    ProtLogFinish(DB_ART_EXPORT, "OK", 0);
    return 1;
  }
  jou_append(result == 0 ? "Возврат (ошибка) из OBdbFunc.pArtExport" : "Возврат (аварийный) из OBdbFunc.pArtExport",
             1, 0);
  ProtLogFinish(DB_ART_EXPORT, "NAK", 1);
  return 0;
}

int DbBridgeAction(int action, std::vector<_NumUniPar>* numbers, std::vector<_StrUniPar>* texts) {
  const auto e = static_cast<std::int32_t>(numbers->size());
  const auto f = static_cast<std::int32_t>(texts->size());
  ProtLogStart(DB_ENGINE, plat::c_format("Действие = %d", action).c_str(), 0);
  Call c(DB_ENGINE, 1021);
  // Section 1 holds the action, 2 and 3 the counts, 4 the numbers and 5 the texts, the last two
  // numbered from 1. Two numbers and one text give the counts 2 and 1, items 1 and 2 in section 4
  // and item 1 in section 5.
  c.num(0, action, 1).num(0, e, 2).num(0, f, 3);
  for (std::int32_t i = 0; i < e; ++i) c.num(i + 1, (*numbers)[static_cast<std::size_t>(i)].Value, 4);
  for (std::int32_t i = 0; i < f; ++i) c.text(i + 1, (*texts)[static_cast<std::size_t>(i)].Text, 5);
  bool called = false;
  int result = c.run(&called);
  // run() gives 0 for an empty slot, which would pass as success here, where only negative results
  // fail.
  if (!called) result = -1;
  const DB_PARAM_BLOCK* b = c.block();
  if (result >= 0) {
    // Both counts start as sent, so an answer that names no counts passes. With two numbers sent,
    // an answered count of 3 gives -21; when both counts differ, -21 wins.
    std::int32_t g = e, h = f;
    for (int i = 0; b->ans_nums && i < b->ans_num_count; ++i) {
      std::int32_t w = 0;
      if (b->ans_nums[i].Key3 == 2 && unipar_whole(b->ans_nums[i].Value, &w)) g = w;
      if (b->ans_nums[i].Key3 == 3 && unipar_whole(b->ans_nums[i].Value, &w)) h = w;
    }
    if (g != e) result = -21;
    else if (h != f) result = -22;
  }
  if (result < 0) {
    ProtLogFinish(DB_ENGINE, plat::c_format("NAK: %d", result).c_str(), 1);
    return result;
  }
  // Copying back starts after the count check, so a failed call leaves the caller's arrays
  // unchanged. The test for e > 0 is needed because clamp requires its upper bound to be at least
  // 1. With e = 2, a ParCode of 5 lands in the second element.
  if (e > 0)
    for (int i = 0; b->ans_nums && i < b->ans_num_count; ++i)
      if (b->ans_nums[i].Key3 == 4)
        (*numbers)[static_cast<std::size_t>(std::clamp(b->ans_nums[i].ParCode, 1, e) - 1)].Value = b->ans_nums[i].Value;
  if (f > 0)
    for (int i = 0; b->ans_strs && i < b->ans_str_count; ++i)
      if (b->ans_strs[i].Key3 == 5)
        std::memcpy((*texts)[static_cast<std::size_t>(std::clamp(b->ans_strs[i].ParCode, 1, f) - 1)].Text,
                    b->ans_strs[i].Text, sizeof b->ans_strs[i].Text);
  ProtLogFinish(DB_ENGINE, "OK", 0);
  return result;
}

// A null id is sent as a zero id: this request has no standard record and still asks the slot.
int DbBridgeGetLongById(DB_LONG_INFO* l, const OID* id) {
  DB_REQUEST r{};
  r.command = 0;
  if (id) r.ids[0] = *id;
  return DbBridgeRequestLong(l, &r);
}

int DbBridgeGetLongOtherWidth(DB_LONG_INFO* l, const OID* id, double width) {
  DB_REQUEST r{};
  r.command = 3;
  if (id) r.ids[0] = *id;
  // The width travels in number_a, which command 3 sends as item 20.
  r.number_a = width;
  return DbBridgeRequestLong(l, &r);
}

int DbBridgeGetAngleCoverByNumber(DB_ANGLE_COVER* c, std::int32_t number) {
  DB_REQUEST r{};
  r.command = 0;
  r.number_a = number;
  return DbBridgeRequestList(c, &r);
}

// Entries with key 0 are skipped, so asking for key 0 finds nothing. The name is emptied first and
// is a valid string for either result; with equal keys the first entry wins.
int PanelListNameByKey(char name_out[256], std::int32_t key) {
  name_out[0] = 0;
  std::int32_t count = 0;
  const CAT_PANEL_ENTRY* items = catalogue_seams.panel_list ? catalogue_seams.panel_list(&count) : nullptr;
  for (std::int32_t i = 0; items && i < count; ++i) {
    if (items[i].key == 0 || items[i].key != key) continue;
    std::snprintf(name_out, 256, "%s", items[i].name);
    return 1;
  }
  return 0;
}
