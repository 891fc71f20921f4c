// The production and cutting tables' common writing: a dBase table created
// new with its field list in DOS text (code page 866, said by its header's
// language byte), and rows set field by field by name.
#pragma once

#include <cstdint>
#include <string>

#include "core/records/rcd.h"

struct DbfOutField {
  const char* name;
  char type;  // 'C' or 'N'
  std::uint8_t width, decimals;
};

// 1 with the table open at its start; 0 after the record file's message.
int dbf_out_create(RCD* table, const char* path, const DbfOutField* fields, int count);
// Closes the table; when it could not be finished (ok 0, or the close
// fails) the record file's message is shown and the file removed. 1 or 0.
int dbf_out_finish(RCD* table, const char* path, bool ok);

// A row being filled: fields by name (a missing field is passed over).
struct DbfOutRow {
  RCD* table;
  void text(const char* field, const std::string& value) const { rcd_put_by_name(table, field, value.c_str()); }
  void number(const char* field, double value) const { rcd_put_by_name(table, field, &value); }
};
