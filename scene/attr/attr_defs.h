// The attribute definition table: the named definitions that the attributes
// of scene objects belong to (name, prompt, type, display width, precision,
// value list, default value), one process-wide table. Definitions lie in a
// block array linked into a used list (definition order) and a free list by
// 1-based numbers; a deleted slot is reused by the next definition. Beside
// them the table keeps the value table and the value heap of the attribute
// values (attr_values.h). Made at start-up, cleared when a scene is closed or
// begun, freed at the end.
//
// Failure: a number that names no definition, or a broken list link, ends
// the program with fatal internal error 302 (blk_fatal). Creating and
// defining answer 0 when a record cannot be stored or a default not found;
// a type change that cannot be made leaves the definition as it was and
// answers 0.
#pragma once

#include <cstdint>

#include "scene/attr/attr_table.h"

struct ENT_HEADER;

// The stores: made and emptied; emptied (the lists and counters anew); freed.
void blk_create_stores();
void blk_init_lists();
void blk_clear();
void blk_free_stores();


// The number of the definition of a name (letter case ignored), 0 when none.
std::int32_t blk_find_by_name(const char* name);
// Looks the record's name up: an existing definition's number in *number,
// negated when its type differs (*existing_type then says which); else the
// record is added. 0 when it cannot be stored.
int blk_define(const ATTR_DEF* record, std::int32_t* number, std::uint8_t* existing_type);
// A definition from its parts (name cut to 12 characters, prompt to 30). The
// default (null: none) is a double for numbers and yes/no, a text for texts;
// long texts take none. The number, negative when the name exists with
// another type, or 0 when the definition or its default cannot be stored.
std::int32_t blk_create(const char* name, const char* prompt, int type, int width, int precision, int options,
                        const void* default_value);
// blk_create with the frame's argument shapes (width and precision as numbers).
std::int32_t attr_def_create(const char* name, const char* title, int type, double width, double precision,
                             int flags, const void* default_value);
// Releases the definition's values and its slot. 1.
int blk_delete(std::int32_t number);
void blk_get(std::int32_t number, ATTR_DEF* out);
void blk_put(std::int32_t number, const ATTR_DEF* record);
// Gives the definition another type and converts its values: to a number
// from a yes/no value's truth byte or a text that is one number; to yes/no
// from numbers only (nonzero: the value yes, zero: no); to a text or text
// list their display text. A value that cannot be converted is dropped, and
// what referred to it (attribute sets, the default) follows to its
// replacement, or to none. Width, precision and flags become the new type's.
// Yes/no needs its two values; when they cannot be had, the definition stays
// as it was and the answer is 0.
int blk_change_type(std::int32_t number, int type);

// A yes/no definition's two values, found or added (no first, then yes),
// given the texts (at most 8 characters kept) where theirs differ; their
// numbers in *no and *yes when given. 0 when a value cannot be stored.
int attr_yesno_values(std::int32_t definition, const char* no_text, const char* yes_text, std::int32_t* no,
                      std::int32_t* yes);

// 1 when the object's attribute set holds a pair of the item (a definition).
int obj_has_subobject(const ENT_HEADER* object, std::int32_t item);
