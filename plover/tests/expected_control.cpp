// What Plover must leave in the registry and show a container, as the registration and
// creation suite (tests/controls) checks it: the tests' own literals.
#include "expected_controls.h"

namespace controls_it {
namespace {

ExpectedControl PloverExpected() {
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
  c.safety = ObjectSafetyAnswers();
  c.extent = {"2143", "873"};  // 1215 x 495 twips in HIMETRIC
  return c;
}

const ExpectedRegistration kRegistration(PloverExpected);

}  // namespace
}  // namespace controls_it
