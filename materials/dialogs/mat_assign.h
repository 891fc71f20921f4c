// The material keywords that give the selection material data without the
// object material dialog: by parameters typed at the prompt (17733, one undo
// step 34), through the texture calculation dialog (17734, which keeps its
// own undo step), and from the material sets of the organiser (17922: the
// first object's record dressed in the sets dialog, then applied to every
// selected object in one undo step 34; cancelled, nothing changes).
#pragma once

#include <cstdint>

struct EXT_WORK;
struct MAPSET_WORK;

// The first selected object's material record as the parameter editor's
// mapping record (every mask clear), and the edited one back as a material
// record carrying only what was typed (the masks set by the editor).
void mat_assign_record_to_params(const EXT_WORK& record, MAPSET_WORK* work);
void mat_assign_params_to_record(const MAPSET_WORK& work, EXT_WORK* record);

// The mat_seams slot: 3 applied (or nothing selected to read), else the
// prompt's or dialog's result.
int mat_assign_keyword(std::int32_t keyword);
void mat_assign_install();
