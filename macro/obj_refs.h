// Scene objects that macro variables refer to: the 4-byte references the
// values of tag 16 hold, storing a new object into the running macro's output
// variable, and re-tagging the slots that refer to an object while it is out
// of the scene. An object some variable refers to (or did) carries
// ENT2_REFERENCED in flags2. Main thread only.
#pragma once

#include <cstdint>

struct ENT_HEADER;

constexpr std::uint16_t ENT2_REFERENCED = 0x200;

// The object's reference (1..), given on first use and kept for the run.
std::int32_t mac_ref_number(ENT_HEADER* object);
// The object of a reference; null for one never given or whose object was destroyed.
ENT_HEADER* mac_ref_object(std::int32_t reference);
// The object a macro argument refers to; null, with the interpreter's error
// set when the reference's object is gone, for anything else.
ENT_HEADER* mac_ref_arg(std::int32_t ref);

// Stores a reference to the object into the running macro's output variable;
// 1 and the object marked when stored.
int obj_store_output(ENT_HEADER* object);
// Re-tags the slots referring to the object from 16 to code (1 or 2 while it
// is removed, 16 when it comes back); with no slot changed the mark goes.
void mac_retag_refs_raw(ENT_HEADER* object, std::uint8_t code);
// The same for a marked object only.
void obj_retag_refs(ENT_HEADER* object, std::uint8_t code);
// Every marked part of the tree (inserts not entered); with code 0 (destroyed)
// the tree's references are dropped as well.
void obj_tree_retag_refs(ENT_HEADER* object, std::uint8_t code);
// Every reference slot (any object) to tag 0; whether one changed.
int obj_forget_all_refs();
