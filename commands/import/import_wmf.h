// The import command's metafile kind: a metafile's move-to and line-to
// records become Lines in the list (collected: elements of one Frame), in the
// palette colour nearest to the last pen made.
#pragma once

struct ENT_LIST;

// Fills the import command's metafile reader and the metafile reader's
// segment slot.
void import_wmf_install();
// The number of segments read; 0 when the file cannot be read or is no
// metafile (told by the reader).
int import_wmf_file(const char* path, ENT_LIST* list, int collect);
