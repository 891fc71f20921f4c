// Description blobs of older scene files made current while the scene is
// read: element records of files before the current element description
// (format 13635 and below, no producer version in the header) and tag-61
// panel blobs of producer 7.0 to 7.3, whose item records were shorter.
//
// The reader's state (scene_file_state.scene_reader) tells the file's format
// version and producer. The old blob stays on the object until the new one
// is packed and attached, so a failed pack, a short old panel blob, an old
// kind outside 0..8 or a foreign tag leave the object as it was read.
// Nothing is reported. Main thread only.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// The scene reader's blob hook (slot 35): converts the blob of a group or
// body in place when the file is old; *blob then refers to the object's new
// blob. A missing blob, and the blob of any other object, is left alone.
// Always 1.
int UpgradeElementBlob(ENT_HEADER* object, std::uint8_t** blob);
// An old tag-61 panel blob repacked in the current layout; anything else
// is left alone.
void UpgradePanelBlob61(ENT_HEADER* object, std::uint8_t** blob);

// The size of the old element record taken from the blob.
constexpr int OLD_ELEM_RECORD_BYTES = 104;

// Fills and empties the module frame's slot 35.
void blob_upgrade_install();
void blob_upgrade_uninstall();
