/*
 * Scans a record file once, through its own read-only handle, and copies the parameters of one
 * prototype into a block array.
 */
#include "core/records/proto_params.h"

#include <cstdio>
#include <cstring>

#include "core/records/rcd.h"
#include "core/text/textutil.h"

int proto_params_load(BARR* entries, const char* path, std::int32_t proto_id) {
  RCD h{};
  // The prototype is picked here rather than by a filter, which the macro
  // evaluator would compute in the middle of the built-in that asked.
  if (!rcd_open(&h, nullptr, path, nullptr, 1)) return 0;
  int added = 0;
  std::int16_t proto_field = 0;
  if (!rcd_field_index(&h, "ProtoID", &proto_field)) {
    rcd_close(&h);
    return 0;
  }
  // On an empty table rcd_first fails and the loop never starts. After the last record
  // rcd_skip_fwd still returns 1, and it is rcd_eof that ends the loop.
  for (int more = rcd_first(&h); more && !rcd_eof(&h); more = rcd_skip_fwd(&h)) {
    double proto = 0;
    if (!rcd_get(&h, proto_field, &proto, 0)) break;
    if (proto != proto_id) continue;
    PROTO_PARAM e{};
    std::snprintf(e.file, sizeof e.file, "%s", path);
    e.proto_id = proto_id;
    double id = 0;
    char name[256] = "";
    std::int16_t field = 0;
    // The entry is appended only after all three fields are read, so a break here leaves no
    // half-filled one in entries.
    if (!rcd_field_index(&h, "ParName", &field) || !rcd_get(&h, field, name, sizeof name)) break;
    if (!rcd_field_index(&h, "DefValue", &field) || !rcd_get(&h, field, &e.default_value, 0)) break;
    if (!rcd_field_index(&h, "ParID", &field) || !rcd_get(&h, field, &id, 0)) break;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    for (char* c = e.name; *c; ++c) *c = static_cast<char>(text_to_lower(*c));
    e.par_id = static_cast<std::int32_t>(id);
    if (!barr_append(entries, &e)) break;
    ++added;
  }
  rcd_close(&h);
  return added;
}
