// The attribute definition editor's rules over its working records: what the
// fields of one definition may hold and how they are read into its record,
// and which names a definition may take among the others of the list; the
// dialog ("Attr_Define") that shows them and the pass that applies them to
// the definition table. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

// One definition as the editor holds it until it applies the list.
struct ATTR_DEF_EDIT {
  bool deleted = false;
  std::int32_t number = 0;  // the stored definition, 0 for one still to be made
  std::string name, prompt;
  std::uint8_t type = 1, flags = 0, width = 10;
  std::uint16_t length = 3;  // decimals of a number, the length of a text
  std::int32_t default_value = 0;
  std::string default_text, true_text, false_text;
};

// What the fields hold: the type (ATTR_TEXT, ATTR_NUMBER, ATTR_YESNO,
// ATTR_LINES), the two number fields (for a yes/no definition the texts of
// its true and false values), the default text and the value-list box.
struct ATTRDEF_FIELDS {
  std::uint8_t type = 1;
  std::string name, prompt, first, second, default_text;
  bool value_list = false;
};

// Control ids a failed check puts the focus on.
enum : int { ATTRDEF_NAME = 1001, ATTRDEF_FIRST = 1003, ATTRDEF_SECOND = 1004, ATTRDEF_DEFAULT = 1005 };

// Reads the fields into the record (its number and the flags 0x02, 0x04 and
// 0x08 it had are kept): 0, or the control to focus with the message id in
// *message. A number is 1..16 wide with 0 or 1..width-2 decimals, a text
// 1..40 wide and at most 256 long; a yes/no definition is as wide and as
// long as its longer value text (at most 6 characters each); a number's or
// yes/no's default must be a number (a whole one for colour numbers), a
// yes/no's 0 or 1.
int attrdef_read_fields(const ATTRDEF_FIELDS& fields, ATTR_DEF_EDIT* record, int* message);

// The message a name gets in entry `self` of the list (0 when it may have
// it): empty only on the last entry (the unnamed one that makes a new
// definition), else an identifier of the macro language that no other
// entry has in any letter case (a stored definition deleted in the list
// keeps its name until the list is applied).
int attrdef_name_message(const std::vector<ATTR_DEF_EDIT>& entries, std::size_t self, const std::string& name);

// Controls of "Attr_Define" besides the fields above.
enum : int {
  ATTRDEF_PROMPT = 1002,
  ATTRDEF_VALUE_LIST = 1220,
  ATTRDEF_LIST = 1300,
  ATTRDEF_TYPE = 1450,
  ATTRDEF_FIRST_LABEL = 1404,
  ATTRDEF_SECOND_LABEL = 1405,
  ATTRDEF_APPLY = 1201,
  ATTRDEF_CLOSE = 1202,
  ATTRDEF_DELETE = 1203,
  ATTRDEF_HELP = 1100,
};

// The working records of the stored definitions in list order, then the
// unnamed one that becomes a new definition once it is named.
std::vector<ATTR_DEF_EDIT> attrdef_load();
// A new stored definition from the record (its number then in record->number);
// nothing is left of it when a step fails (0).
int attrdef_create(ATTR_DEF_EDIT* record);
// The stored definition brought in line with its record: 1, 0 when a step
// failed (what was done before stays).
int attrdef_update(const ATTR_DEF_EDIT& record);
// Every record but the last (the unnamed one) applied in list order, the
// first failure ending the pass; then, after one question over owner, the
// stored definitions deleted in the list lose their values on every object
// and go. 1, or 0 when a record failed.
int attrdef_apply(std::vector<ATTR_DEF_EDIT>& entries, plat::WindowHandle owner);
// Runs "Attr_Define" over the main window: 3 when it was closed by applying
// the changes, 0 otherwise.
int attrdef_dialog_run();
