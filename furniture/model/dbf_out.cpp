/*
 * Creates and finishes the export tables, reporting failures through the record file's message.
 */
#include "furniture/model/dbf_out.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/app/app_state.h"
#include "platform/text/codepage.h"

int dbf_out_create(RCD* table, const char* path, const DbfOutField* fields, int count) {
  std::vector<RCD_FIELD> list(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::snprintf(list[i].name, sizeof list[i].name, "%s", fields[i].name);
    list[i].type = fields[i].type;
    list[i].width = fields[i].width;
    list[i].decimals = fields[i].decimals;
  }
  // The tables' text is DOS text, their header saying so.
  const std::int32_t kept = app_state.dbf_dos_code_page;
  // The setting is global and is put back right after the creation, before the result is looked
  // at, so success and failure both leave it as it was.
  app_state.dbf_dos_code_page = 1;
  const int created = rcd_create(table, nullptr, path, list.data(), count);
  app_state.dbf_dos_code_page = kept;
  if (created) return 1;
  rcd_put_message(table);
  rcd_close(table);
  return 0;
}

int dbf_out_finish(RCD* table, const char* path, bool ok) {
  // The table is closed even when ok is false, since the file is removed afterwards.
  const int closed = rcd_close(table);
  if (ok && closed) return 1;
  rcd_put_message(table);
  std::error_code ec;
  std::filesystem::remove(plat::cp1251_to_utf8(path), ec);
  return 0;
}
