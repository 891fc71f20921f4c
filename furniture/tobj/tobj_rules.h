// What shapes a product beyond its input parameters: validity rules, the
// product's attributes on its object, and backup parameters recomputed after
// it is built.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// Runs the product's rules (cached as kind 5 after the first read). A rule
// fires when its condition is not 0: a warning (message code 1) or an error.
// Interactive, each firing rule is a box (title from TMsg); otherwise an error
// goes out as three lines of 13001. 1 when no error rule fired; 0 after an
// error rule or a failed read.
int TObjCheckValids(std::int32_t product, int interactive);
// Sets the product's cached attributes (kind 6) on the object, each evaluated
// by its type (0 text, 2 one byte, 3 lines split at CR LF, else a number);
// 1, also without attributes; 0 when one cannot be defined, evaluated or set.
int TObjSetProductAttributes(std::int32_t product, ENT_HEADER* object);

struct TObjBackupRequest {
  ENT_HEADER* object;
  std::int32_t product;
  int count;  // the product's parameters
  char* const* names;
  int do_backup;
  int do_attributes;
};
// Recomputes the backup rows (TParameters mode 2, cached as kind 4) into the
// parameter or const they name, and sets the attributes; 3, or 0 after 5883,
// a type that does not fit or a failed evaluation (reported with the stack).
// A null object: 3.
int CalcBackupParameters(const TObjBackupRequest& request, const std::int32_t* types, void** values);
