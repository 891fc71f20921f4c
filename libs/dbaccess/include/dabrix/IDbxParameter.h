// The parameter inside a CADOParameter, handed out by its GetAdoParameter so
// that a command can append it (the two then share it). Nothing here fails: the
// counting of IDbxUnknown only.
#pragma once

#include "dabrix/IDbxUnknown.h"

class IDbxParameter : public IDbxUnknown {
 protected:
  ~IDbxParameter() = default;
};
