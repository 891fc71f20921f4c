// The collections' entry points for the rest of the program: the apply
// dialogs that let a panel dialog pick a cutting or an incut. Each checks
// that the collection's tables are in the main database (else message 13001
// with field 0 of text 29352 and no dialog), opens a collection library for
// its dialog and keeps the folder last picked from in the user settings.
//
// Settings: "CuttingCollection.Type" (the editor's panel type, clamped to
// 0..2), "CuttingCollection.Desktop", ".Cornice", ".WallPanel" (the editor's
// path of each type), "CuttingCollection.DesktopRun", ".CorniceRun",
// ".WallPanelRun" (the apply dialog's folder by panel type),
// "IncutCollection.Name" (the incut editor's path) and "IncutCollection.NameRun".
#pragma once

#include "furniture/model/collection_records.h"

// Fills the editors' picture-library chooser slot (module start).
void collections_install();

// 1 when the three tables of the collection's text (29350 or 29361) are in
// the main database; else the message of the first missing one and 0.
int CollectionTablesPresent(int text_id);

// The cutting collection editor inside one transaction of the module's
// connection: committed when the editor ends with OK (1), else rolled back (0).
int RunCuttingCollection();
// The incut collection editor, the same way.
int RunIncutCollection();

// The caller's record is the dialog's start and takes the picked item on OK;
// 1 when an item was picked, 0 otherwise (the record as it was).
int RunCuttingCollectionApply(CUT_RECORD* record, int type);
int RunIncutCollectionApply(INCUT_RECORD* record);
