// store_tool: makes module sets, fills them and builds projects for the
// whole-program cases, standing in for the workbench's dialogs.
//
//   store_tool make SET.mdb
//   store_tool add-file SET.mdb NAME FILE [FUNCTION [PARAMETERS]]
//   store_tool add-stub SET.mdb NAME vbs|js FUNCTION [PARAMETERS]
//   store_tool build PROJECT.vtp OUTPUT.vzp
//   store_tool list SET.mdb
//
// Texts on the command line are UTF-8 and go to the store as Windows-1251;
// list writes one module name a line in Windows-1251, as the program writes
// its files. Exit code 0 on success, 1 when
// the operation failed, 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/build.h"
#include "tesmar/core/project.h"
#include "tesmar/core/store.h"
#include "tesmar/core/xml.h"

namespace {

int usage() {
  std::fputs("usage: store_tool make|add-file|add-stub|build|list ...\n", stderr);
  return 2;
}

int result(bool ok) { return ok ? 0 : 1; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a;
  for (int i = 1; i < argc; ++i) a.push_back(plat::utf8_to_cp1251(argv[i]));
  if (a.empty()) return usage();
  const std::string& command = a[0];
  auto arg = [&](std::size_t i) { return i < a.size() ? a[i] : std::string(); };
  if (tesmar::BindAdoLibrary() != 1 || tesmar::BindXmlLibrary() != 1) return 1;

  if (command == "make" && a.size() == 2) return result(tesmar::CreateScriptDatabase(a[1]) == 1);
  if (command == "add-file" && a.size() >= 4 && a.size() <= 6)
    return result(tesmar::AddModuleFromFile(a[1], a[2], a[3], arg(4), arg(5)) == 1);
  if (command == "add-stub" && a.size() >= 5 && a.size() <= 6 && (a[3] == "vbs" || a[3] == "js"))
    return result(tesmar::AddModuleStub(a[1], a[2], a[3] == "vbs" ? 0 : 1, a[4], arg(5)) == 1);
  if (command == "list" && a.size() == 2) {
    if (!tesmar::HasScriptTable(a[1])) return 1;
    for (const std::string& name : tesmar::ListModules(a[1])) std::printf("%s\n", name.c_str());
    return 0;
  }
  if (command == "build" && a.size() == 3) {
    // As the properties dialog does: the values the description holds now.
    tesmar::ProjectDescription d;
    if (!tesmar::read_project_description(a[1], d)) return 1;
    tesmar::RecordingHost host;
    tesmar::TalkMan manager(host);
    return result(tesmar::BuildProject(manager, {a[1], d.language, d.main_function, d.main_parameters, a[2]}) == 1);
  }
  return usage();
}
