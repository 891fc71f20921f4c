// SklValid (code 158): the consistency check of the handle-linked store and
// of the records scene objects keep in it; MatIDByPath (code 156): a
// material of the material library by name or path, through the library
// manager's seam (none: 0, not found).
#pragma once

int skl_valid_builtin(int code, int count, void* arguments);
int mat_id_builtin(int code, int count, void* arguments);
// Sets the two handlers on their rows of the built-in table.
void mac_store_check_install();

// 0 when every check passes, else the number of the first failed check:
// 1 a handle of the chain does not validate, 2 a sub-handle, 3 the step to
// the next sub-handle, 4 the step to the next handle; for an object's record
// 5 it does not resolve, 6 an item does not, 7 no handle, 8 no sub-handle,
// 9 the handle and 10 the sub-handle do not validate, 11 the step to the next
// item. Every walk is bounded by its table's or list's count.
int skl_check();
// Handles and sub-handles, and items, the last check saw.
struct SKL_COUNTS {
  int handles;
  int items;
};
const SKL_COUNTS& skl_counts_get();
