// "decorating" (7072): long elements get a finishing. A plain element is
// wrapped into a finishing group that carries the finishing parameter text;
// the finishing group and article are edited once, in the parametric-object
// editor, for the first selected element and then given to every selected
// one, which the engine rebuilds. Everything goes into one undo step (7072).
//
// Failure: an object that belongs to something that is no parametric object
// is refused (29452 field 2) and skipped; a cancelled editor ends the
// finishing, the wrapping done before it stays. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct ENT_HEADER;

constexpr std::int32_t DECORATING_COMMAND = 7072;
constexpr std::int32_t DECOR_OBJECT_TYPE = 772;
constexpr std::int32_t DECOR_DEFAULT_GROUP = 15600;
constexpr std::int32_t DECOR_DEFAULT_ARTICLE = 1111;

// The finishing parameter text: byte 1, "7777;Отделка длинномера", "7777",
// "156;OtdGr=<group>", "23;OtdA=<article>", each ended by a zero, byte 1.
std::string DecorFinishingText(std::int32_t group, std::int32_t article);
// The long element of the picked entity; else its top-level object when that
// is a parametric object of type 772; else null.
ENT_HEADER* DecorOwnerFinder(ENT_HEADER* picked);
// The parametric-object type (the description's product code) of an object;
// -1 without a description.
std::int32_t decor_object_type(const ENT_HEADER* object);
// "OtdGr" and "OtdA" of the object's description (names without regard to
// case); each stays as given when absent. 1 when the description read.
int decor_read_values(const ENT_HEADER* object, std::int32_t* group, std::int32_t* article);

int DecoratingCommand();
// The selected objects (the selection list, emptied) wrapped and finished as
// the command does after its prompt; 3, or the editor's answer.
int DecoratingRun();
void decorate_command_install();
