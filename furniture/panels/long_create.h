// "longcreate": one long element of the current sub-kind laid between two
// picked points, from the second towards the first, from the sub-kind's
// template with its length set to their distance (the template keeps it).
#pragma once

constexpr int LONG_CREATE_COMMAND = 7052;

// 3 laid (one undo step 7052), 0 broken off or nothing built, other codes
// as the point questions ended.
int LongCreateCommand();
// Registers the command's handler.
void long_create_install();
