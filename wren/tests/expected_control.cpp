// What Wren must leave in the registry and show a container, as the registration and
// creation suite (tests/controls) checks it: the tests' own literals.
#include "expected_controls.h"

namespace controls_it {
namespace {

ExpectedControl WrenExpected() {
  ExpectedControl c = Identified("Wren", "{54A61884-0949-41BE-8FB9-DB55BCCE486C}", "PWren.Wren",
                                 "{81AF0E19-14BD-4DD4-A6B8-F96955217157}", "8.0");
  AddClassLayout(c, "PWren", "0");
  c.safety = ObjectSafetyAnswers();
  c.extent = {"1561", "794"};  // 885 x 450 twips in HIMETRIC (2540 a 1440 twips)
  return c;
}

const ExpectedRegistration kRegistration(WrenExpected);

}  // namespace
}  // namespace controls_it
