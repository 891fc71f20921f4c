#include "frame/seams.h"

int (*menucmd_item_images)(std::int32_t command, std::int16_t* image1, std::int16_t* image2) = nullptr;
