#pragma once

// Fills the panel and profile sheets' slots of the dialog entry table and
// gives the panel sheet its page makers.
void panel_sheets_install();
