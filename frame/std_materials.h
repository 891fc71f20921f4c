// The standard materials the program offers in the material library when work
// starts.
#pragma once

// The material group of text 6273 with the six standard materials; nothing
// without the material library.
void app_add_standard_materials();
