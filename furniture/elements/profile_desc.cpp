#include "furniture/elements/profile_desc.h"

void ObjBlob62Init(ProfileDesc* d) { *d = ProfileDesc{}; }
