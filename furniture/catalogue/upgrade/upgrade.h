// The catalogue's upgrade runner. An upgrade database beside the catalogue
// (the catalogue's file name with "Upgrade" before ".mdb") lists, per version
// (`Versions`: `ID`, `Description`), the statements that bring a catalogue
// from the version before (`SQL_Upgrades`: `ID`, `VersionID`, `CreateDate`,
// `mSQL`, `ErrorIgnore`, `Usort`, and for catalogues on other servers
// `mFireBird`). Every version newer than the largest `ID` of the catalogue's
// own `Versions` table (made when missing) runs in one transaction of the
// catalogue, which also adds the version's row, so a catalogue never carries
// a version whose statements were rolled back. Each statement run is written
// to the journal.
//
// Failure: messages through the message service (texts 5960 and 5861); the
// runner answers 0 and the version under way is rolled back, the versions
// committed before it stay.
#pragma once

#include <string>

class CADODataBase;

// The file a connection text names after "data source=" (any letter case)
// up to the first ';' (a value in double quotes unquoted); empty when none.
std::string ConnectionDataSource(const std::string& connection);

// The upgrade database's connection text from the catalogue's: every ".mdb"
// (any letter case) becomes "Upgrade.mdb"; path: its ConnectionDataSource.
void OpenUpgradeDatabase(std::string& connection, std::string& path);

// Applies the pending versions to the open catalogue. 1 when all were
// applied, none was pending or there is no usable upgrade database (missing,
// not a database, or without either table); 0 when the catalogue is not open,
// a table lacks a column, or a version failed.
int RunCatalogueUpgrade(CADODataBase* catalogue);

// The local time now as an OLE date (days since 30.12.1899 and the time of day).
double CurrentDateTime();
