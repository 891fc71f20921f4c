// What an object is: its description, layer and colour as two message lines
// (objtype, 93), as a note beside the cursor while a pick prompt hovers over
// one object (objinfo_hover), and in the objects tree (ObjectsTree, 1090);
// and BRepMapper (1092), which gives every face of a body one number.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// Line 1 "Объект: <description>", line 2 the layer name and the colour
// (text 15830 for none / by layer); buffers of size bytes.
void objinfo_texts(int size, char* line1, char* line2, ENT_HEADER* object);
// The layer's name: 15830 for none (255), "0" for an index without a record.
void objinfo_layer_name(ENT_HEADER* object, char* out, int size);
// The pick filter that draws the note when exactly one object is under the
// cursor; 1 (it never refuses an object).
int objinfo_hover(int x, int y, void* candidates, int count);
// The objects tree's information callback: both lines in a message box when
// object and show are set; 1.
int objinfo_tree_box(ENT_HEADER* object, int show);

int cmd_objtype();
int cmd_objectstree();
int cmd_brepmapper();
// Every face of the body's pieces gets the number (its low 8 bits), written
// back into the body in place. 1, or 0 for another type or a piece that
// cannot be read or written.
int brep_set_face_numbers(ENT_HEADER* body, int number);

// objtype's mode, kept between runs: 0 top-level objects, 1 any object, 2 tree.
extern int objtype_mode;

void objinfo_commands_set_handlers();
