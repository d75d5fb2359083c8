#include "expected_controls.h"

#include <map>

namespace controls_it {
namespace {

std::map<std::string, ExpectedControl (*)()>& Registry() {
  static std::map<std::string, ExpectedControl (*)()> makers;
  return makers;
}

}  // namespace

const std::vector<std::vector<std::string>>& ObjectSafetyAnswers() {
  static const std::vector<std::vector<std::string>> answers = {
      {"get", "IDispatch", "0x00000000", "supported=3", "enabled=1"},
      {"set", "IDispatch", "0x00000000", "supported=1", "enabled=1"},
      {"get", "IPersistPropertyBag", "0x00000000", "supported=3", "enabled=2"},
      {"set", "IPersistPropertyBag", "0x00000000", "supported=2", "enabled=2"},
  };
  return answers;
}

const std::vector<std::vector<std::string>>& SafeByCategories() {
  static const std::vector<std::vector<std::string>> categories = {
      {"category", "SafeForScripting", "0x00000000"},
      {"category", "SafeForInitializing", "0x00000000"},
  };
  return categories;
}

ExpectedControl Identified(const char* name, const char* clsid, const char* progid, const char* libid,
                           const char* typeLibVersion) {
  ExpectedControl c;
  c.name = name;
  c.clsid = clsid;
  c.progid = progid;
  c.libid = libid;
  c.typeLibVersion = typeLibVersion;
  return c;
}

std::string ClassKey(const ExpectedControl& c) { return "HKCR\\CLSID\\" + c.clsid; }
std::string ProgIdKey(const ExpectedControl& c) { return "HKCR\\" + c.progid; }
std::string TypeLibKey(const ExpectedControl& c) { return "HKCR\\TypeLib\\" + c.libid + "\\" + c.typeLibVersion; }

// A control class in process with its ProgID and its type library, the library
// registered for its locale ("0", "409") and the DLL of each arch: what such a control
// writes, and takes out again.
void AddClassLayout(ExpectedControl& c, const std::string& typeLibName, const std::string& locale) {
  const std::vector<RegistryValue> values = {
      {ClassKey(c), "InprocServer32", "(Default)", "{dll}"},
      {ClassKey(c), "InprocServer32", "ThreadingModel", "Apartment"},
      {ClassKey(c), "Control", "", ""},
      {ClassKey(c), "ProgID", "(Default)", c.progid},
      {ProgIdKey(c), "CLSID", "(Default)", c.clsid},
      {TypeLibKey(c), "", "(Default)", typeLibName},
      {TypeLibKey(c), locale + "\\{arch}", "(Default)", "{dll}"},
  };
  c.registered.insert(c.registered.end(), values.begin(), values.end());
  c.unregistered = {{ClassKey(c), ""}, {ProgIdKey(c), ""}, {TypeLibKey(c), locale + "\\{arch}"}};
}

ExpectedRegistration::ExpectedRegistration(ExpectedControl (*make)()) { Registry()[make().name] = make; }

const std::vector<ExpectedControl>& ExpectedControls() {
  static const std::vector<ExpectedControl> table = [] {
    std::vector<ExpectedControl> all;
    for (const auto& [name, make] : Registry()) all.push_back(make());
    return all;
  }();
  return table;
}

const ExpectedControl* FindExpected(const std::string& name) {
  for (const ExpectedControl& c : ExpectedControls()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace controls_it
