/*
 * Holds the options connection, its recordset and a store of parameterised commands in file-level
 * owners, and hands them out as raw pointers that callers must not free. Opening starts with a
 * close, so every pointer obtained earlier is dead afterwards. Statements go through
 * furn_options_command, which finds a command by text and value kinds and makes one on a miss.
 */
#include "furniture/options/options_db.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/app/product.h"
#include "core/binding/dbbind.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/ado_enums.h"
#include "furniture/state/module_state.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"

namespace {

plat::Owned<CADODataBase> g_db;
plat::Owned<CADORecordset> g_rs;

// Commands kept for furn_options_command: one per statement text and kinds of
// values (a parameter's type is set when it is made), the least recently used
// going first once the store is full.
struct KeptCommand {
  std::string text;
  std::string kinds;
  std::uint64_t used = 0;
  plat::Owned<CADOCommand> command;
};
constexpr std::size_t kKeptCommands = 48;
std::vector<KeptCommand> g_commands;
std::uint64_t g_command_clock = 0;

}  // namespace

int OptionsDbOpen(const char* path) {
  OptionsDbClose();
  furn_module_state.furn_catalogue_link = 0;
  if (!dbb_library_loaded() || !dbb.NewADO_Database || !dbb.NewADO_Recordset) return 0;
  std::string file;
  if (path) {
    file = path;
  } else {
    char name[260] = {};
    app_product_info(12, name);
    file = plat::utf8_to_cp1251(plat::program_folder()) + name;
  }
  g_db.reset(dbb.NewADO_Database());
  if (!g_db) return 0;
  g_db->SetShowErrors(0);
  if (!g_db->Open(dbb_jet_connection(file).c_str(), "", "")) {
    g_db.reset();
    return 0;
  }
  g_rs.reset(dbb.NewADO_Recordset());
  if (g_rs) g_rs->SetCursorLocation(ado::adUseClient);
  return g_rs ? 1 : 0;
}

void OptionsDbClose() {
  // The recordset and the kept commands go before the connection they work on.
  g_rs.reset();
  g_commands.clear();
  g_db.reset();
}

CADODataBase* furn_options_db() { return g_db.get(); }
CADORecordset* furn_options_rs() { return g_rs.get(); }

CADOCommand* furn_options_command(const char* text, const std::vector<DB_VALUE>& values) {
  if (!g_db || !text) return nullptr;
  std::string kinds;
  // One digit per value: kinds 1 and 3 give "13", so the same text with other kinds gets a command
  // of its own.
  for (const DB_VALUE& v : values) kinds += static_cast<char>('0' + v.kind);
  for (KeptCommand& k : g_commands) {
    if (k.text != text || k.kinds != kinds) continue;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (!db_command_set(k.command.get(), static_cast<int>(i), values[i])) return nullptr;
    k.used = ++g_command_clock;
    return k.command.get();
  }
  plat::Owned<CADOCommand> made = db_command(g_db.get(), text, values);
  if (!made) return nullptr;
  // The clock grows with each use, so the smallest stamp is the command idle longest. With 48
  // kept, a 49th pushes that one out and frees it, so callers should not hold a command pointer
  // across later calls.
  if (g_commands.size() >= kKeptCommands)
    g_commands.erase(std::min_element(g_commands.begin(), g_commands.end(),
                                      [](const KeptCommand& a, const KeptCommand& b) { return a.used < b.used; }));
  g_commands.push_back({text, std::move(kinds), ++g_command_clock, std::move(made)});
  return g_commands.back().command.get();
}
