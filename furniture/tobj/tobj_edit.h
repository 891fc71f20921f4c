// Testing an existing parametric object: its description read, its values
// merged with the catalogue's current rows into the own-parameter table and,
// when asked, edited in the record dialog; and copying an object's values
// back into the current set.
#pragma once

struct ENT_HEADER;

// Mode 0: the description's head; 1: built from the current product; 2: the
// full test and the edit dialog; 3: the full test alone. 1 on success.
int TestTObj(ENT_HEADER* object, int mode);
// Every described object of the tree gives its entered values to the set
// rows of the same name; 0 when a readable description cannot be read whole.
int TObjHarvestStoredValues(ENT_HEADER* object);
// The set named by the object's set attribute loaded and harvested; without
// the attribute *had_set 0 and 1.
int TObjRefreshFromSet(ENT_HEADER* object, const char* set_attribute, int* had_set);
