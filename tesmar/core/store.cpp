#include "tesmar/core/store.h"

namespace tesmar {

const std::string& ScriptTableStatement() {
  static const std::string statement;
  return statement;
}
bool HasScriptTable(const std::string&) { return false; }
int CreateScriptTable(const std::string&) { return 0; }
int CreateScriptDatabase(const std::string&) { return 0; }
std::vector<std::string> ListModules(const std::string&) { return {}; }
bool ModuleExists(const std::string&, const std::string&) { return false; }
int ReadModuleProperties(const std::string&, const std::string&, ModuleProperties&) { return 0; }
int ReadModuleText(const std::string&, const std::string&, std::string& text) {
  text.clear();
  return 0;
}
int AddModuleFromFile(const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&, int*) {
  return 0;
}
int AddModuleStub(const std::string&, const std::string&, int, const std::string&, const std::string&, int*) {
  return 0;
}
int SaveModuleProperties(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&) {
  return 0;
}
int ExportModule(const std::string&, const std::string&, const std::string&) { return 0; }
int ReplaceModule(const std::string&, const std::string&, const std::string&) { return 0; }
int DeleteModule(const std::string&, const std::string&) { return 0; }

}  // namespace tesmar
