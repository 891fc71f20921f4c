// The parameter tables of a product being placed and of the current set shown
// in the record dialog: one row per parameter with a control by its type, an
// optional mark box for the value's source, and the picture of the product
// or set; what the user changed copied back into the caller's table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialogs/fielddlg.h"

// The builders' item flags (the record dialog's own where they agree).
enum : std::uint32_t {
  TOBJ_ITEM_EDITS = 0x4,
  TOBJ_ITEM_READ_ONLY = 0x10,
  TOBJ_ITEM_HIDDEN = 0x20,
  TOBJ_ITEM_MARK = 0x40,
  TOBJ_ITEM_MARK_OFF = 0x80,
  TOBJ_ITEM_UNDETERMINED = 0x100,
  TOBJ_ITEM_DEPENDED_ON = 0x400,
  TOBJ_ITEM_DEPENDENT = 0x800,
};

// One row of the dialog and its value record.
struct TObjParamItem {
  std::string caption;
  std::uint8_t kind = 0;     // 0 text or list, 1 number, 2 yes/no
  std::uint8_t control = 0;  // 14 text, 7 list, 5 number, 0 yes/no
  std::uint32_t flags = 0;
  std::int32_t selected = 0;  // list: 1-based, -1 none; text 0
  std::int32_t type = 0;
  double current = 0, initial = 0;
  std::vector<std::string> list_texts;
  std::vector<double> list_values;
  char edited[265] = "";  // a text's or a list's edited text
  std::int32_t mark = 0;
  std::uint32_t returned = 0;  // the dialog's state (0x100: still undetermined)
};

// A product's parameter table as the caller holds it; flags, levels and the
// dependence columns may be null.
struct TObjParamRows {
  int count;
  char* const* names;
  char* const* prompts;
  std::int32_t* types;  // a negative type is made positive here
  void** values;        // cells by type, null: none
  std::int32_t* flags;
  const std::int32_t* levels;
  std::int32_t* changed;
  const std::int32_t* dependence_ids;
  char* const* dependence_names;
};

// The rows as dialog items; 0 after 5806 for a refused type, or when a user
// type's list is not available.
int tobj_param_items(const TObjParamRows& rows, std::vector<TObjParamItem>* items);
// Copies a confirmed dialog's answers back into the rows (values, flags,
// changed marks).
void tobj_param_copy_back(const TObjParamRows& rows, const std::vector<TObjParamItem>& items);

// The table the product dialog publishes to the module's list callbacks while
// it is open; null otherwise. The test's edit dialog publishes its rows with
// no item records (its rows are the record dialog's fields).
extern const TObjParamRows* tobj_dialog_rows;
extern std::vector<TObjParamItem>* tobj_dialog_items;

struct TOBJ_DIALOG_SEAMS {
  // The module's refill of dependent rows and width of a row's list; empty:
  // lists are not refilled and measured by their texts.
  FieldDlgChange list_refill = nullptr;
  FieldDlgMeasure list_width = nullptr;
};
extern TOBJ_DIALOG_SEAMS tobj_dialog_seams;

// 1 confirmed (the caller's table updated), else 0.
int TObjParamDialog(std::int32_t product_code, const char* product_name, const char* picture, int count,
                    char* const* names, char* const* prompts, std::int32_t* types, void** values,
                    std::int32_t* flags, const std::int32_t* levels, std::int32_t* changed,
                    const std::int32_t* dependence_ids, char* const* dependence_names);
// The current set's parameters: 1 when it has none or the user confirmed
// (every value copied back), else 0.
int TObjSetParamDialog();
