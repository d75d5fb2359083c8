# shellcheck shell=bash
# The device bridge: devicebridge.exe under Wine with the simulators, headless Chromium
# running the bridge's example pages, the results the pages decoded, a screenshot each.

demo_bridge() {
  echo "== The controls in a browser without ActiveX, through the device bridge (win32)"
  BRIDGE_ARCH=win32 node bridge/tests/demo.mjs "$demo_dir"
}
