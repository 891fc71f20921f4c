/*
 * Defines the shared neighbour table; its entries start null, meaning empty.
 */
#include "furniture/frame/neighbours.h"

FURN_NEIGHBOURS furn_neighbours{};
