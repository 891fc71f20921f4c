// Users, views and procedures of a catalogue. Created by NewADOX_User,
// NewADOX_View and NewADOX_Procedure, destroyed by Destroy(1). The operations
// stand in the order that other programs reach them by; never reorder them.
//
// Views and procedures keep the Jet SQL text they were created with. The
// databases here have no user accounts: user operations fail.
//
// Failures: the operations not marked "raises" catch whatever goes wrong (a COM
// error, no memory, any other error), report it when the report switch
// (SetShowErrors) is on, with the operation's call line, to the error callback
// (VSetErrHandle) or else in a message box, and return 0 (or VT_EMPTY). Those
// marked "raises" let plat::ComError pass to the caller.
#pragma once

#include <string>

#include "platform/types/variant.h"

class CADOXUser {
 public:
  virtual CADOXUser* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Create(const char* name) = 0;
  virtual int Open(const char* name) = 0;  // raises
  virtual int ChangePassword(const char* old_password, const char* new_password) = 0;  // raises
  virtual void GetName(std::string& name) = 0;  // raises

 protected:
  ~CADOXUser() = default;
};

class CADOXView {
 public:
  virtual CADOXView* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Open(const char* name) = 0;
  virtual int Create(const char* name, const char* command) = 0;
  virtual plat::Variant GetName() = 0;
  virtual plat::Variant GetCommand() = 0;
  virtual int SetCommand(const char* command) = 0;  // raises when no view is held
  virtual plat::Variant GetViewCreate() = 0;
  virtual plat::Variant GetViewModified() = 0;

 protected:
  ~CADOXView() = default;
};

class CADOXProcedure {
 public:
  virtual CADOXProcedure* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Open(const char* name) = 0;  // raises
  virtual int Create(const char* name, const char* command) = 0;
  virtual plat::Variant GetName() = 0;
  virtual plat::Variant GetCommand() = 0;
  virtual int SetCommand(const char* command) = 0;  // raises when no procedure is held
  virtual plat::Variant GetProcCreate() = 0;
  virtual plat::Variant GetProcModified() = 0;

 protected:
  ~CADOXProcedure() = default;
};
