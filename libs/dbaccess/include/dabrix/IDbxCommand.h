// The command inside a CADOCommand, handed out by its GetAdoCommand so that a
// recordset can run it. Nothing here fails: the counting of IDbxUnknown only.
#pragma once

#include "dabrix/IDbxUnknown.h"

class IDbxCommand : public IDbxUnknown {
 protected:
  ~IDbxCommand() = default;
};
