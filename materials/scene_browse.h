// The browse command's library browser is the organiser's scene file browser.
#pragma once

// Fills browse_seams.library_browse; the uninstall empties it.
void scene_browse_install();
void scene_browse_uninstall();
