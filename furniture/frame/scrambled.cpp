/*
 * Decodes the scrambled names of two command words and twenty built-ins and registers both tables
 * under them. The rows start without names, so decode_all must run before the tables are
 * registered. The decoded copies belong to g_names and the rows merely point at them.
 * furn_scrambled_free is hooked into the module's life seams and clears both together.
 */
#include "furniture/frame/scrambled.h"

#include <cstring>
#include <iterator>

#include "core/alloc/alloc.h"
#include "core/objects/scramble.h"
#include "frame/commands/cmdreg.h"
#include "furniture/builtins/elem_slots.h"
#include "furniture/builtins/matrec.h"
#include "furniture/frame/model_builtins.h"
#include "furniture/reports/run_fr.h"
#include "furniture/state/module_life.h"
#include "macro/builtins.h"

namespace {

constexpr char kKey[] = "Vorn7";

// The length is kept beside the bytes because scrambled data is not text and cannot be measured by
// looking for a terminator.
struct Stored {
  const char* bytes;
  std::int32_t length;
};

// In the order of furn_scrambled_name; README lists what they read as.
const Stored kStored[FURN_SCRAMBLED_COUNT] = {
    {"\x7F\x7D\x24\xCC\x2E\x67\x81", 7},
    {"\x4F\x7E\x7C\x4C\x7A\x13\x0D\x74\x97", 9},
    {"\x8F\x5F\x7C\x4E\x7B\xCA\x16\xA9\x8D\xC2\xAF", 11},
    {"\x80\x94\xEA\xB1\x4B\x0E\x89\x74\x97", 9},
    {"\x80\x94\xEA\xB1\x4B\x0E\x32\x74\x97", 9},
    {"\x80\x94\xEA\xB1\x4B\x0E\x16\xA9\x76\x8C", 10},
    {"\x80\x94\xEA\xB1\x4B\x0E\x3A\x74\x1E", 9},
    {"\x80\x94\xEA\xB1\x4B\x0E\x91\xE6\x73", 9},
    {"\x1C\xAF\xAE\x15\x6F\xB4\x20\xE6\x49\xAB", 10},
    {"\x1C\xAF\xAE\x15\x53\x7A\x9A\xCD\xB1", 9},
    {"\x1C\xAF\xAE\x15\x06\x13\x20\xCD\xB1", 9},
    {"\x1C\xAF\xAE\x15\x8B\x82\xE6\x8E", 8},
    {"\x1C\xAF\xAE\x15\x93\x21\x66\xC4\x97", 9},
    {"\x80\x94\xE9\x9F\xC3\x13\x89\x74\x97", 9},
    {"\x80\x94\xE9\x9F\xC3\x13\x32\x74\x97", 9},
    {"\x80\x94\x7E\xC5\xBC\x13\x0D\x82\x8D\xAC", 10},
    {"\x80\x94\x7E\xC5\xBC\x13\x0D\x7C\x8D\xAC", 10},
    {"\xB3\x7D\x24\xCC\x85\x13\x31\x99\xC7\x2E\x2D", 11},
    {"\xB3\x7D\x24\xCC\xFB\xC6\x9A\xA9\x2A\x29", 10},
    {"\xB3\x7D\x24\xCC\x4D\x13\x9A\xCD\x2F\xAC\x45\x95\x94", 13},
    {"\xF0\x7D\xAE\xE9\x83\xC6\xC5\x0C\x97", 9},
    {"\xB3\x7D\x24\xCC\x06\x7A\xBA\x74\x1E", 9},
};

// Owns the decoded names; null marks an entry that still has to be decoded.
char* g_names[FURN_SCRAMBLED_COUNT] = {};

// Not const, because decode_all fills in the names and furn_scrambled_free takes them out again.
CMD_RECORD g_words[2] = {
    {7079, nullptr, 7, 0, 0, nullptr, 0},
    {7080, nullptr, 9, 0, 0, nullptr, 0},
};

// Code 1214's routine comes later.
BUILTIN_ROW g_builtins[20] = {
    {1202, nullptr, 3, &MatTableFieldBuiltin, 0, 0, {0, 0}},  {1203, nullptr, 0, &elem_slot_builtin, 0, 0, {0, 0}},
    {1204, nullptr, 1, &elem_slot_builtin, 0, 0, {0, 0}},    {1205, nullptr, 0, &elem_slot_builtin, 0, 0, {0, 0}},
    {1206, nullptr, 1, &elem_slot_builtin, 0, 0, {0, 0}},    {1207, nullptr, 1, &elem_slot_builtin, 0, 0, {0, 0}},
    {1208, nullptr, 1, &elem_slot_builtin, 0, 0, {0, 0}},    {1209, nullptr, -3, &elem_slot_builtin, 0, 0, {0, 0}},
    {1210, nullptr, -3, &elem_slot_builtin, 0, 0, {0, 0}},   {1211, nullptr, -3, &elem_slot_builtin, 0, 0, {0, 0}},
    {1212, nullptr, 1, &elem_slot_builtin, 0, 0, {0, 0}},    {1219, nullptr, 1, &elem_slot_builtin, 0, 0, {0, 0}},
    {1220, nullptr, 1, &elem_slot_builtin, 0, 0, {0, 0}},    {1221, nullptr, 4, &elem_slot_builtin, 0, 0, {0, 0}},
    {1222, nullptr, 4, &elem_slot_builtin, 0, 0, {0, 0}},    {1214, nullptr, 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {1217, nullptr, 1, &ProductionTableBuiltin, 0, 0, {0, 0}},  {1218, nullptr, 1, &ProductionTableBuiltin, 0, 0, {0, 0}},
    {1234, nullptr, 4, &ReportRunBuiltin, 0, 0, {0, 0}},  {1245, nullptr, -1, &model_db_builtin, 0, 0, {0, 0}},
};

// Can be called again without leaking: entries already decoded are skipped, and the row names are
// simply set to the same pointers.
void decode_all() {
  for (int i = 0; i < FURN_SCRAMBLED_COUNT; ++i) {
    if (g_names[i]) continue;
    const Stored& s = kStored[i];
    g_names[i] = static_cast<char*>(VMalloc(s.length + 1));
    // The stored bytes are const and scramble_block works in place, so each name is decoded in its
    // own copy.
    std::memcpy(g_names[i], s.bytes, static_cast<std::size_t>(s.length));
    g_names[i][s.length] = '\0';
    // The length leaves out the terminator set just before, so that stays 0. The key's own
    // terminator is left out too, by the - 1.
    scramble_block(g_names[i], s.length, kKey, static_cast<std::int32_t>(sizeof kKey - 1));
  }
  for (int i = 0; i < 2; ++i) g_words[i].name = g_names[i];
  // Names are matched by position, not by code: entries 0 and 1 are the words, so built-in row 5
  // (code 1207) takes name 7. Reordering kStored or g_builtins alone would give routines the wrong
  // names.
  for (int i = 0; i < 20; ++i) g_builtins[i].name = g_names[2 + i];
}

}  // namespace

void furn_register_scrambled() {
  decode_all();
  // Set before the tables are registered, so the decoded names already have their release routine
  // by then.
  module_life_seams.furn_free_scrambled = &furn_scrambled_free;
  cmdreg_register_table(REG_COMMANDS, g_words, 2);
  cmdreg_register_table(REG_FUNCTIONS, g_builtins, 1);
  cmdreg_register_table(REG_FUNCTIONS, g_builtins + 1, 19);
}

const char* furn_scrambled_name(int index) {
  return index >= 0 && index < FURN_SCRAMBLED_COUNT ? g_names[index] : nullptr;
}

// The rows' names are cleared as well, so that they do not point at freed memory. With g_names
// null again, a later registration decodes afresh.
void furn_scrambled_free() {
  for (char*& name : g_names) mem_free_null(&name);
  for (CMD_RECORD& w : g_words) w.name = nullptr;
  for (BUILTIN_ROW& b : g_builtins) b.name = nullptr;
}
