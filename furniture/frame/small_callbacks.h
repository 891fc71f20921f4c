// The module's answers to the core's small questions: the names of its
// data-record kinds, the object that stands for a picked one, the objects a
// command may not pick, its material mappers, the scene window's title and
// objects inserted from a stream.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// Slot 10: the kinds 60, 61 and 62 with texts 28805..28807.
void AddKindNames();
// Slot 21: the nearest Room owner of the picked object, else the object.
ENT_HEADER* ResolvePickToRoom(ENT_HEADER* picked);
// Slot 41: a Room object cannot be picked by explode, extract, add, group or
// block (null); anything else comes back.
ENT_HEADER* FilterRoomForOperation(int command, ENT_HEADER* object);
// Slot 46: the module's eight mappers.
void RegisterModuleMappers();
// The part names of the mappers (out: 256 bytes): 1 with the name, 0 for a
// part past the mapper's last or a mapper the provider does not serve.
int MapperPartText(int mapper, int part, char* out);
int MapperPartText2(int mapper, int part, char* out);
// Slot 47: with caption style 1 and a current set, " - (<set name>)" appended.
void AddSetNameToTitle(char* title, int size);
// Slot 50: a furniture object inserted while insert numbering is on gets its
// position numbers. The object always comes back.
ENT_HEADER* CountInsertedObject(ENT_HEADER* object, std::intptr_t flag);

// Fills the module's later slots with the routines above.
void small_callbacks_install();
void small_callbacks_uninstall();
