// Puts the file readers of exchange/import to work: the import command's
// kind slots, the DXF group reader and the IGES reading operations that the
// entity converters call.
#pragma once

void import_readers_install();
