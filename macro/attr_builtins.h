// The attribute and report-row built-ins. A target is an object reference
// (the object's attribute set), a text (the set of the block definition of
// that name; an unknown name has no values) or any number (the scene's own
// set). Missing values are results (the default, 0), not errors.
//   attr_builtin:       getattr (126), getattrtext (127), attrtype (128)
//   attr_test_builtin:  isattrdef (135), isassign (136), isvalue (137)
//   report_row_builtin: repobj (113), replevel (114), reppos (120), from the
//                       row state of core/records/report.h
#pragma once

int attr_builtin(int code, int count, void* arguments);
int attr_test_builtin(int code, int count, void* arguments);
int report_row_builtin(int code, int count, void* arguments);
// Sets the three handlers on their rows of the built-in table.
void mac_attr_builtins_install();
