#include "expected_controls.h"

namespace controls_it {
namespace {

// Asked right after creation: a control with IObjectSafety has declared itself safe by
// then, for scripting through IDispatch and for initializing through a property bag.
const std::vector<std::vector<std::string>> kObjectSafetyAnswers = {
    {"get", "IDispatch", "0x00000000", "supported=3", "enabled=1"},
    {"set", "IDispatch", "0x00000000", "supported=1", "enabled=1"},
    {"get", "IPersistPropertyBag", "0x00000000", "supported=3", "enabled=2"},
    {"set", "IPersistPropertyBag", "0x00000000", "supported=2", "enabled=2"},
};
// Without IObjectSafety, a browser asks the categories: both are registered.
const std::vector<std::vector<std::string>> kSafeByCategories = {
    {"category", "SafeForScripting", "0x00000000"},
    {"category", "SafeForInitializing", "0x00000000"},
};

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

ExpectedControl Wren() {
  ExpectedControl c = Identified("Wren", "{54A61884-0949-41BE-8FB9-DB55BCCE486C}", "PWren.Wren",
                                 "{81AF0E19-14BD-4DD4-A6B8-F96955217157}", "8.0");
  AddClassLayout(c, "PWren", "0");
  c.safety = kObjectSafetyAnswers;
  c.extent = {"1561", "794"};  // 885 x 450 twips in HIMETRIC (2540 a 1440 twips)
  return c;
}

ExpectedControl Plover() {
  ExpectedControl c = Identified("Plover", "{B56F7942-B054-416C-9BF8-C7339EB593D1}", "PloverOCX.Plover",
                                 "{27627409-8E27-4F4D-82A2-024762FAF2F1}", "1.0");
  AddClassLayout(c, "PloverOCX", "409");  // the type library's locale is 0x409
  const std::vector<RegistryValue> more = {
      {ClassKey(c), "", "(Default)", "Plover"},
      {ClassKey(c), "VersionIndependentProgID", "(Default)", c.progid},
      {ClassKey(c), "TypeLib", "(Default)", c.libid},
      {ClassKey(c), "Version", "(Default)", "1.0"},
      {ClassKey(c), "MiscStatus\\1", "(Default)", "131473"},
      {ClassKey(c), "ToolboxBitmap32", "(Default)", "{dll}, 30000"},
      // The type library's registration names both interfaces.
      {"HKCR\\Interface\\{9FF601FC-6E1D-44A7-A0D8-B5D65D2D6143}", "TypeLib", "(Default)", c.libid},
      {"HKCR\\Interface\\{2F7B7F04-075F-4D5B-8D27-C0E2A33D955B}", "TypeLib", "(Default)", c.libid},
  };
  c.registered.insert(c.registered.end(), more.begin(), more.end());
  c.safety = kObjectSafetyAnswers;
  c.extent = {"2143", "873"};  // 1215 x 495 twips in HIMETRIC
  return c;
}

ExpectedControl Harkline() {
  ExpectedControl c = Identified("Harkline", "{561E476B-6C4F-4FCC-A8CE-A85C7F781620}", "HARKLINE.HarklineCtrl.1",
                                 "{A618C1A8-BD2A-4435-B262-7A79ABFC8C83}", "1.0");
  c.insertable = testbed::InsertableControlLayout{
      c.clsid, c.progid, "Harkline Control", "{B276E01E-8869-4233-B72D-D736589C6D69}", "Harkline Property Page",
      c.libid, "Harkline ActiveX Control module", ""};
  c.safety = kSafeByCategories;
  c.extent = {"2646", "1323"};  // 100 x 50 pixels at 96 DPI in HIMETRIC
  return c;
}

ExpectedControl Cardlet() {
  ExpectedControl c = Identified("Cardlet", "{D2622F14-FC06-4B6A-8CE2-91FA6BD5E998}", "CARDLET.CardletCtrl.1",
                                 "{744E57E0-9EF1-42F6-A2FC-D27598C76385}", "1.0");
  c.insertable = testbed::InsertableControlLayout{
      c.clsid, c.progid, "Cardlet Control", "{65F6ABDB-7FCC-4F7B-A5C9-DC4551BD9B2B}", "Cardlet Property Page",
      c.libid, "Cardlet ActiveX Control module", ""};
  c.safety = kSafeByCategories;
  c.extent = {"2646", "1323"};  // 100 x 50 pixels at 96 DPI in HIMETRIC
  return c;
}

}  // namespace

const std::vector<ExpectedControl>& ExpectedControls() {
  static const std::vector<ExpectedControl> table = {Wren(), Harkline(), Plover(), Cardlet()};
  return table;
}

const ExpectedControl* FindExpected(const std::string& name) {
  for (const ExpectedControl& c : ExpectedControls()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace controls_it
