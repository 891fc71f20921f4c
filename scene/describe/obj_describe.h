// Short descriptions of objects for lists, trees, messages and the macro
// function that turns an object into text: the name of its type with a few
// words about its state. Each type's description function sits in the
// describe row of the method table (filled by describe_install as the table
// is built); the names come from the language module.
//
// Buffers are zero-terminated texts of a given size: every function writes
// at most size - 1 characters and terminates (size 1: an empty text; size 0
// or less: nothing is written).
#pragma once

#include <string>

struct ENT_HEADER;

// The object's description: its type's description function, or the type
// name when the type has none. The buffer.
char* obj_describe(char* buffer, int size, ENT_HEADER* object);
// The name of an object type (its name text, 13258 for a type without one).
char* type_name_text(int type, char* buffer, int size);
// The text of a node of the objects tree into *out: the description (up to
// 250 characters), or "Node" without an object. 1.
int objtree_node_text(ENT_HEADER* object, void* unused, std::string* out);

// The description functions (object, buffer, size) → 1, 0 for a block
// instance whose definition is missing.
int obj_desc_type_name(ENT_HEADER* object, char* buffer, int size);
int obj_desc_flags(ENT_HEADER* object, char* buffer, int size);        // Paths and Splines
int obj_desc_style_kind(ENT_HEADER* object, char* buffer, int size);   // bodies
int obj_desc_named(ENT_HEADER* object, char* buffer, int size);        // block instances
int obj_desc_state(ENT_HEADER* object, char* buffer, int size);        // PolyLines

int describe_install();
