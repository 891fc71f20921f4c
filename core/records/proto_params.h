// The parameters of a prototype as its library's record file lists them, for
// the cache of prototype parameter values.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

struct PROTO_PARAM {
  char file[260];  // the record file's path
  std::int32_t proto_id;
  char name[256];  // lower case
  double default_value;
  std::int32_t par_id;
};

// Appends a PROTO_PARAM to entries (an initialised block array of them) for
// each record whose "ProtoID" is proto_id: "ParName" lower-cased, "DefValue",
// "ParID". Stops at the first field that cannot be read. The number appended;
// 0 when the file does not open.
int proto_params_load(BARR* entries, const char* path, std::int32_t proto_id);
