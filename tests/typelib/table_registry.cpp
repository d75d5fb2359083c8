// The controls' tables by name; filled while the program starts, by the objects the
// tables' files define.
#include <map>
#include <string>

#include "typelib_table.h"

namespace typelib_it {
namespace {

std::map<std::string, const ControlTable*>& Registry() {
  static std::map<std::string, const ControlTable*> tables;
  return tables;
}

}  // namespace

TableRegistration::TableRegistration(const ControlTable& table) { Registry()[table.control] = &table; }

const ControlTable* FindTable(const std::string& control) {
  const auto found = Registry().find(control);
  return found == Registry().end() ? nullptr : found->second;
}

}  // namespace typelib_it
