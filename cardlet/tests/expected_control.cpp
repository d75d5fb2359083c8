// What Cardlet must leave in the registry and show a container, as the registration and
// creation suite (tests/controls) checks it: the tests' own literals.
#include "expected_controls.h"

namespace controls_it {
namespace {

ExpectedControl CardletExpected() {
  ExpectedControl c = Identified("Cardlet", "{D2622F14-FC06-4B6A-8CE2-91FA6BD5E998}", "CARDLET.CardletCtrl.1",
                                 "{744E57E0-9EF1-42F6-A2FC-D27598C76385}", "1.0");
  c.insertable = testbed::InsertableControlLayout{
      c.clsid, c.progid, "Cardlet Control", "{65F6ABDB-7FCC-4F7B-A5C9-DC4551BD9B2B}", "Cardlet Property Page",
      c.libid, "Cardlet ActiveX Control module", ""};
  c.safety = SafeByCategories();
  c.extent = {"2646", "1323"};  // 100 x 50 pixels at 96 DPI in HIMETRIC
  return c;
}

const ExpectedRegistration kRegistration(CardletExpected);

}  // namespace
}  // namespace controls_it
