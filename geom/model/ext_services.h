// The kernel's work records as the mapping sets use them: an object's looks
// (its extension's part sections) read into the mapping part of a work record
// from the pool and written back as the record's change masks say. Filled into
// object_services when the object tables are built, cleared when they are freed.
#pragma once

struct EXT_WORK;
struct MAPSET_WORK;

// The object's record as a mapping part with every change mask clear: part 0
// and each part with values of its own set (listed among the object's parts
// or not), the parts that follow the object carrying part 0's values.
void ext_work_to_mapping(const EXT_WORK& record, MAPSET_WORK* work);
// The mapping part back as a record that changes only what its masks name: the
// header's bits as the state, a variant with a mask stored (its own values
// when set, following the object when not), a variant without one left alone.
void ext_work_from_mapping(const MAPSET_WORK& work, EXT_WORK* record);

void ext_services_install();
void ext_services_remove();
