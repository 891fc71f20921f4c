// The furniture module's product information.
#pragma once

// Product information in place of the core's (hook slot 2): nonzero when answered.
int ProductInfo(int kind, char* out);
