// The command `append` (1032): the objects of another scene file, or of one
// object file of a ZIP object archive, added to the scene in one undo step,
// placed by the current UCS. A member is named "archive.zip|member"; a bare
// ".zip" lets the user choose one in the archive's object picker. The archive
// stays open between appends (one at a time); its "LibInfo.txt" member's
// first line becomes its title.
#pragma once

#include <memory>
#include <string>

#include "geom/kernel/mat4.h"

class CZipFileLibVrt;

// What append keeps for the run: the open archive and its path, the folder
// of the last appended file (the next typed name's and file dialog's folder)
// and the last member chosen (the picker opens there).
struct APPEND_STATE {
  std::unique_ptr<CZipFileLibVrt> archive;
  std::string archive_path;
  std::string last_folder;
  std::string last_member;
  int archive_opens = 0;  // how often an archive was opened (tests read it)
};
APPEND_STATE& append_state();
// Closes the archive and forgets what was kept.
void append_state_reset();

// Inserts the file the path names (at most 259 characters; a ".zip" archive's
// chosen member is appended to it after '|'), placed by the matrix. 3 when
// objects were inserted, 0 after a message, else the picker's or the
// insertion's result. separator: where the archive's separator goes, or null.
int insert_file_or_archive_object(std::string& path, const MAT4* placement, char* separator);

// Whether an archive member's name may be extracted: not empty, not rooted,
// no ".." part.
bool append_member_name_safe(const std::string& name);

int cmd_append();
void append_command_set_handler();
