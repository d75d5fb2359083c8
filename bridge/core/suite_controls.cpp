// ControlList::Suite(): the rows of controls.tsv, written into the build folder by
// bridge/core/CMakeLists.txt, so a control added to the manifest is one the bridge serves.
#include "control_list.h"

namespace bridge {

const ControlList& ControlList::Suite() {
  static const ControlList suite({
#include "suite_controls.inc"
  });
  return suite;
}

}  // namespace bridge
