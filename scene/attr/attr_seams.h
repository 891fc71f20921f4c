// What the layers below reach of the attribute table through their seams:
// the object model's look-ups of definitions, defaults and values
// (model_seams) and the core's named definitions (named_definitions), which
// report files read and write. Installed once the table's stores exist,
// removed before they are freed.
#pragma once

void attr_seams_install();
void attr_seams_remove();
