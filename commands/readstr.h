// Reading values from a text file into the running macro's variables: each
// line's values (expressions of the macro language giving numbers or texts,
// separated by blanks or one comma) go one after the other into the output
// variable, which the macro names in its following answers; an array takes
// as many values as it has elements before the next name is asked for.
#pragma once

struct BFS;

// Reads the stream from its position to its end. 1 when the file was read
// whole and the macro ended its names with "done" (or result 2), else 0 (a
// line that begins with a comma, a value that does not evaluate or is neither
// a number nor a text, a name that is no variable, a read error).
int readstr_read_values(BFS* stream);
// Binds the output variable by name: a number, a text or an array of them
// (or a variable without a value yet). 0 with interpreter error 19 otherwise.
int mac_bind_output_variable(const char* name);
// The statement: a file name, then the names; message 13011 when it fails.
int cmd_readstr();
