// "obget": a macro asks the user for one side of a panel, one end of a
// profile or the free box of a niche, and gets numbers back in its
// variables: a side's item number and kind, an end's number (0 the first, 1
// the last), or the niche's width, height and depth.
//
// The command's results: 3 when the values were stored; 0 when a prompt was
// not answered as asked or a variable could not be set; the result of an
// interactive pick that did not pick; the niche measuring's own. Main thread
// only: the tooltip switches are module state (panel_side_switches), cleared
// at each start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

constexpr std::int32_t OBGET_COMMAND = 7076;
// Longest pick prompt a macro may give; longer answers are cut.
constexpr std::size_t OBGET_PROMPT_MAX = 79;

// The three modes, by their option ids.
enum : std::int32_t { OBGET_SIDE = 28613, OBGET_END = 28626, OBGET_NICHE = 28666 };

// The pick prompt: the macro's text cut to OBGET_PROMPT_MAX, or, when it is
// empty, the default of the mode (sides, ends; none for the niche).
std::string ObGetPromptText(const char* answer, std::int32_t mode);

// The side (OBGET_SIDE: its code) or end (OBGET_END: 0 or 1) of the picked
// object. With quick set and a view point (view coordinates; null for an
// object typed), the part under that point is taken when there is one;
// otherwise the user picks it: all sides or the path previewed, then the
// side or end prompt with the prompt text and its tail. 3 with *code, else
// the result of that prompt.
int ObGetPickPart(std::int32_t mode, ENT_HEADER* object, int quick, const D_POINT* view_point,
                  const std::string& prompt, std::int32_t* code);

// Handler of 7076.
int ObGetCommand();
void obget_command_install();
