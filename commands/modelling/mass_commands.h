// The mass property commands: amass (1069) totals the mass and the centre of
// mass of picked objects, from their stored "$Mass" and centre attributes
// where they carry them, else computed from the body; mix (1021) sums the
// nineteen mass properties of the picked solid bodies into the running
// macro's output variable and shows them in the "Info_MIX" dialog, whose
// report button writes them to a text file. Both answer 3 when done, else
// the code that ended a prompt (0 on a failure).
#pragma once

#include <string>

#include "geom/model/o_entity.h"
#include "geom/solid/mass_props.h"

int cmd_amass();
int cmd_mix();

// amass's pick filter: the top object when it carries the four mass
// attributes, else amass_body_filter of it.
ENT_HEADER* amass_pick_filter(ENT_HEADER* object);
// The object when it is a solid body (kind 0), else null.
ENT_HEADER* amass_body_filter(ENT_HEADER* object);

// The report of the nineteen values (text 5103, the centre, S, V, M, P and
// the moments), lines ending CR LF, numbers in the C locale; written through
// a temporary file renamed over the path. 3, or 0 when it cannot be written
// (nothing is left at the path then).
int mix_report_write(const char* path, int decimals, const double values[MP_COUNT]);
// The report's text as mix_report_write writes it.
std::string mix_report_text(int decimals, const double values[MP_COUNT]);

// The density mix starts with: the "$Density" definition's default, else 1000.
double mass_default_density();

// The caption of an option as a name: its text without the '&' marks.
std::string mass_option_name(std::int32_t id);

void mass_commands_set_handlers();
