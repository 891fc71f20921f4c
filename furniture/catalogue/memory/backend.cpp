/*
 * Plugs the in-memory catalogue into the program by filling cat_memory and two furn_neighbours
 * slots with function pointers. Calls through those slots land in small adapters, which test the
 * global catalogue or long-table pointer, answer 0 while it is null, and otherwise pass the
 * request to R3_LL or R3LongTable. Opening builds both objects and joins them; closing deletes
 * them in reverse order. Installing creates no objects, so the slots may be filled before the
 * catalogue is opened, and uninstalling closes it before the slots are reset.
 */
#include "furniture/catalogue/memory/backend.h"

#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/memory/long_table.h"
#include "furniture/catalogue/memory/room_config.h"
#include "furniture/catalogue/room_info/room_info.h"
#include "furniture/frame/neighbours.h"
#include "furniture/protocol/protocol.h"
#include "platform/text/numfmt.h"

namespace {

int memory_has_catalogue() { return catmem_catalogue != nullptr; }
int memory_has_long_table() { return catmem_long_table != nullptr; }

// The unsigned number is read back as a signed reference, so a long's linked material survives the
// trip: 4294967289 becomes -7, which GetMaterialInfo resolves through long 7. A failed lookup
// leaves the answer untouched.
int material_by_number(std::uint32_t number, DbAnswer* a) {
  DB_MATERIAL_INFO m{};
  if (!catmem_catalogue || !catmem_catalogue->GetMaterialInfo(&m, static_cast<std::int32_t>(number))) return 0;
  catmem_material_answer(a, m);
  return 1;
}

// The id goes in as a material reference and comes out as the colour's number, because
// GetColorInfo overwrites c.id; answer field 1 may therefore differ from the id asked for.
int color(const OID& id, DbAnswer* a) {
  DB_COLOR_INFO c{};
  c.id = id;
  if (!catmem_catalogue || !catmem_catalogue->GetColorInfo(&c)) return 0;
  a->text(2, c.name, 64);
  a->text(3, c.code, 32);
  a->num(5, c.look);
  a->oid(1, c.id);
  return 1;
}

std::int32_t linked_long_id(std::int32_t n) { return catmem_long_table ? catmem_long_table->GetLinkedLongId(n) : 0; }

int long_is_of_kind(std::int32_t id, int kind) {
  _R3_ONELL r{};
  return catmem_long_table && catmem_long_table->GetLongRecord(&r, id) && r.type == kind ? 1 : 0;
}

std::int32_t long_default_of_kind(int kind) {
  DB_LONG_INFO l{};
  return catmem_long_table && catmem_long_table->GetFirstVisibleOfType(&l, kind) ? db_oid_number(l.id) : 0;
}

// The catalogue's answering operations as block functions.
template <int (R3LongTable::*F)(DB_PARAM_BLOCK*) const>
int on_table(DB_PARAM_BLOCK* b) {
  // F is a template argument, so each instantiation is a plain function whose address fits a
  // cat_memory slot. The table pointer is read at call time, which lets the slots outlive a close
  // and reopen.
  return catmem_long_table ? (catmem_long_table->*F)(b) : 0;
}
template <int (R3_LL::*F)(DB_PARAM_BLOCK*)>
int on_catalogue(DB_PARAM_BLOCK* b) {
  return catmem_catalogue ? (catmem_catalogue->*F)(b) : 0;
}

}  // namespace

int catmem_memory_open() {
  catmem_memory_close();
  catmem_long_table = R3LongTable::Create();
  catmem_catalogue = R3_LL::Create();
  // The link has to be set before the next call, which asks the table for its cover parameter ids;
  // without it the list would be built from the fixed parameter -18 alone.
  catmem_catalogue->long_table = catmem_long_table;
  catmem_catalogue->QueryLongsByParam();
  if (prot_logged(DB_OPEN)) {
    // What the begin call found, on the protocol's line of slot 0.
    const std::string line = plat::c_format(
        "каталог в памяти: погонаж %d, покрытий %d, второй список %d, соединение %s", catmem_long_table->count(),
        static_cast<int>(catmem_catalogue->cover_codes.size()), static_cast<int>(catmem_catalogue->second_codes.size()),
        catmem_catalogue->connected() ? "есть" : "нет");
    ProtLogLine(2, line.c_str(), DB_OPEN, 0);
  }
  return catmem_long_table && catmem_catalogue ? 1 : 0;
}

void catmem_memory_close() {
  // The catalogue holds a plain pointer to the long table, so it goes first. Nulling both globals
  // makes a second close a no-op and turns the adapters' answers to 0.
  if (catmem_catalogue) {
    catmem_catalogue->Close();
    delete catmem_catalogue;
    catmem_catalogue = nullptr;
  }
  if (catmem_long_table) {
    catmem_long_table->Clear();
    delete catmem_long_table;
    catmem_long_table = nullptr;
  }
}

void catmem_memory_install() {
  CAT_MEMORY& m = cat_memory;
  m.open = &catmem_memory_open;
  m.close = &catmem_memory_close;
  m.has_catalogue = &memory_has_catalogue;
  m.has_long_table = &memory_has_long_table;
  m.config_load = &catmem_room_config_load;
  m.material_by_number = &material_by_number;
  m.material_category = &on_catalogue<&R3_LL::AnswerSameGroupList>;
  m.material_nth = &on_catalogue<&R3_LL::AnswerNthSameGroup>;
  m.material_purpose = &on_catalogue<&R3_LL::AnswerParamValueList>;
  m.material_purpose_nth = &on_catalogue<&R3_LL::AnswerParamMaterial>;
  m.type_pars = &on_catalogue<&R3_LL::AnswerDetails>;
  m.long_by_id = &on_table<&R3LongTable::AnswerLongById>;
  m.long_list = &on_table<&R3LongTable::AnswerLongList>;
  m.long_nth = &on_table<&R3LongTable::AnswerNthLongOfType>;
  m.long_other_width = &on_table<&R3LongTable::AnswerLongOfWidth>;
  m.cover_by_id = &on_table<&R3LongTable::AnswerAngleCoverById>;
  m.cover_list = &on_table<&R3LongTable::AnswerAngleCoverList>;
  m.cover_nth = &on_table<&R3LongTable::AnswerNthAngleCover>;
  m.color = &color;
  m.linked_long_id = &linked_long_id;
  m.read_room_info = &RoomInfoRead;
  furn_neighbours.long_is_of_kind = &long_is_of_kind;
  furn_neighbours.long_default_of_kind = &long_default_of_kind;
}

void catmem_memory_uninstall() {
  catmem_memory_close();
  cat_memory = CAT_MEMORY{};
  RoomInfoFree(&furn_room_info);
  furn_neighbours.long_is_of_kind = nullptr;
  furn_neighbours.long_default_of_kind = nullptr;
}

int MaterialNumberByCode(std::int32_t* out, std::int32_t reference) {
  *out = 0;
  return catmem_catalogue ? catmem_catalogue->GetMaterialCode(out, reference) : 0;
}

int MaterialNameByCode(char out[256], std::int32_t reference) {
  out[0] = '\0';
  return catmem_catalogue ? catmem_catalogue->GetMaterialName(out, reference) : 0;
}

int LongNamesById(std::string* name, std::string* material, std::int32_t* number, std::int32_t id) {
  name->clear(), material->clear();
  *number = 0;
  if (!catmem_catalogue || !catmem_long_table) return 0;
  return catmem_long_table->GetLongNames(name, material, number, id);
}
