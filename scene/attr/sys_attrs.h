// The two vocabularies made when the program starts: the system attribute
// definitions (names beginning with "$") that rendering, mass calculation,
// prototypes and the furniture module read from objects, and the table of
// object kinds, the codes an object's blob carries to say what sort of object
// it is, each with a title for selection filters and lists. The furniture
// module adds kinds through its hook (slot 10).
//
// Failure: a system definition that cannot be made ends the program with
// fatal internal error 401. Building the kinds answers 0 when an entry cannot
// be stored.
#pragma once

#include <cstdint>
#include <vector>

// The system definitions, in the order they are made; each one's number.
enum SysAttr : int {
  SYS_ATTR_DENSITY,
  SYS_ATTR_MATERIAL,
  SYS_ATTR_TSCALE_U,
  SYS_ATTR_TSCALE_V,
  SYS_ATTR_TSHIFT_U,
  SYS_ATTR_TSHIFT_V,
  SYS_ATTR_TANGLE,
  SYS_ATTR_TSMOOTH,
  SYS_ATTR_TMIX,
  SYS_ATTR_UV_TYPE,
  SYS_ATTR_TMULT,
  SYS_ATTR_LOOK_NUMBER,
  SYS_ATTR_LAMPS,
  SYS_ATTR_PROTO_INFO,
  SYS_ATTR_MASS,
  SYS_ATTR_X_CENTRE,
  SYS_ATTR_Y_CENTRE,
  SYS_ATTR_Z_CENTRE,
  SYS_ATTR_LAYER,
  SYS_ATTR_ADD_REND_INFO,
  SYS_ATTR_POLY_ATTR,
  SYS_ATTR_LOCAL_NAME,  // named by a text of the language
  SYS_ATTR_PRE_WARE,
  SYS_ATTR_COUNT,
};

// Makes one definition (name, title text id, type, width, decimals, flags,
// default: a double for numbers and yes/no, null for texts); 0 when it
// cannot. The interface's registration gives its own.
using SysAttrAddFn = int (*)(const char* name, int title_id, int type, double width, double decimals, int flags,
                             const void* default_value);
void sys_attr_defs_register(SysAttrAddFn add);

struct OBJ_KIND {
  std::int32_t code;
  std::int32_t title;  // text id
};
struct OBJ_KIND_TABLE {
  OBJ_KIND* entries;  // sorted by title
  std::int32_t count;
  std::int32_t capacity;
  std::int32_t markers[2];  // the two marker numbers of kind sets: count + 1, count + 2
  std::vector<std::int32_t> default_set;  // marker count + 2, then every index
};

// The system attributes' definition numbers (by SYS_ATTR_...) and the object
// kinds.
struct SYS_ATTRS_STATE {
  std::int32_t sys_attr_defs[SYS_ATTR_COUNT] = {};
  OBJ_KIND_TABLE obj_kinds{};
};
extern SYS_ATTRS_STATE sys_attrs_state;

// The first build collects the core's kinds and the module's and sorts them
// by title; a later build refills the table without growing it. 1 or 0.
int obj_kinds_build();
void obj_kinds_free();
void obj_kind_add(std::int32_t code, std::int32_t title);
// The title of the kind at a table index, at most size - 1 characters.
char* obj_kind_title(std::int32_t index, char* buffer, int size);
// Two kinds by title: bytes as unsigned characters, a prefix first.
int obj_kind_compare(const OBJ_KIND* a, const OBJ_KIND* b);
