// What Harkline must leave in the registry and show a container, as the registration and
// creation suite (tests/controls) checks it: the tests' own literals.
#include "expected_controls.h"

namespace controls_it {
namespace {

ExpectedControl HarklineExpected() {
  ExpectedControl c = Identified("Harkline", "{561E476B-6C4F-4FCC-A8CE-A85C7F781620}", "HARKLINE.HarklineCtrl.1",
                                 "{A618C1A8-BD2A-4435-B262-7A79ABFC8C83}", "1.0");
  c.insertable = testbed::InsertableControlLayout{
      c.clsid, c.progid, "Harkline Control", "{B276E01E-8869-4233-B72D-D736589C6D69}", "Harkline Property Page",
      c.libid, "Harkline ActiveX Control module", ""};
  c.safety = SafeByCategories();
  c.extent = {"2646", "1323"};  // 100 x 50 pixels at 96 DPI in HIMETRIC
  return c;
}

const ExpectedRegistration kRegistration(HarklineExpected);

}  // namespace
}  // namespace controls_it
