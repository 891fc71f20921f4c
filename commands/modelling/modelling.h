// The modelling command words: primitive bodies, Coons patches, pipes,
// skins, mass properties and the version line.
#pragma once

void modelling_set_handlers();
