/*
 * Keeps two pairs of a connection and a recordset, built by make through the factories in dbb and
 * torn down by destroy. app_open_databases opens the main pair first, then the drafting pair, with
 * one shared prefix text for both connection strings. The drafting folder must be set beforehand,
 * because it is read during that call. If the main pair fails, neither pair remains; if the
 * drafting pair fails, the result is 0 while the main connection stays open and published in
 * app_state.
 */
#include "frame/databases.h"

#include <cstdio>
#include <string>

#include "core/app/app_state.h"
#include "core/app/product.h"
#include "core/binding/dbbind.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/files/file_errors.h"

namespace {

char app_drafting_folder[260] = "";

constexpr int kConnectionText = 13707;
constexpr int kDbaseFolderText = 13708;
constexpr int kNotOpened = 5231;
constexpr int kServerCursor = 2;

struct Pair {
  CADODataBase* db = nullptr;
  CADORecordset* rs = nullptr;
};
Pair g_main, g_draft;

// False can leave one of the two objects made, so callers pass the pair to destroy even then.
bool make(Pair& pair) {
  if (!dbb.NewADO_Database || !dbb.NewADO_Recordset) return false;
  pair.db = dbb.NewADO_Database();
  pair.rs = dbb.NewADO_Recordset();
  if (!pair.db || !pair.rs) return false;
  pair.db->SetShowErrors(1);
  pair.rs->SetCursorLocation(kServerCursor);
  return true;
}

void destroy(Pair& pair) {
  // The shared pointer is cleared only while it still names this pair's connection, so destroying
  // the drafting pair leaves the main one published.
  if (pair.db && app_state.app_db_connection == pair.db) app_state.app_db_connection = nullptr;
  if (pair.rs) {
    pair.rs->Close();
    pair.rs->Destroy(1);
  }
  if (pair.db) {
    if (pair.db->IsOpen()) pair.db->Close();
    pair.db->Destroy(1);
  }
  // Two nulls again, so a repeated destroy does nothing.
  pair = Pair{};
}

}  // namespace

int app_open_databases() {
  // Opened again (a second start of work): what the first opened goes first.
  destroy(g_main);
  destroy(g_draft);
  char name[260];
  app_product_info(12, name);
  const std::string path = plat::program_folder() + plat::cp1251_to_utf8(name);
  if (!make(g_main)) {
    destroy(g_main);
    return 0;
  }
  // The file test takes the UTF-8 path; the message and the connection string take it in
  // Windows-1251.
  if (!plat::file_exists(path)) {
    file_error_show(202, plat::utf8_to_cp1251(path).c_str());
    destroy(g_main);
    return 0;
  }
  const std::string prefix = txt_load(kConnectionText);
  if (!g_main.db->Open((prefix + plat::utf8_to_cp1251(path)).c_str(), "", "")) {
    destroy(g_main);
    return 0;
  }
  // The program's connection for what reaches the main database through the core.
  app_state.app_db_connection = g_main.db;
  const std::string folder = app_drafting_folder;
  if (!make(g_draft) || !g_draft.db->Open((prefix + folder + txt_load(kDbaseFolderText)).c_str(), "", "")) {
    const std::string text = std::string(txt_load(kNotOpened)) + ": " + folder;
    msg_show(TXT_ID_BARE, text.c_str(), 0);
    destroy(g_draft);
    return 0;
  }
  // The drafting database service object belongs here once it is defined.
  return 1;
}

int app_close_databases() {
  destroy(g_main);
  destroy(g_draft);
  return 1;
}

CADODataBase* app_main_database() { return g_main.db; }
CADODataBase* app_drafting_database() { return g_draft.db; }

const char* app_drafting_folder_value() { return app_drafting_folder; }

void app_drafting_folder_set(const char* folder) {
  std::snprintf(app_drafting_folder, sizeof app_drafting_folder, "%s", folder);
}
