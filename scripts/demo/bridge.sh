# shellcheck shell=bash
# The device bridge: devicebridge.exe under Wine with the reader simulators, and the
# bridge's example pages in headless Chromium (Debian's chromium, driven through
# puppeteer-core from the bridge tests' modules), as a page in a browser without ActiveX
# uses the controls. The pages' results are printed decoded; their screenshots are
# build/demo/bridge-plover.png and build/demo/bridge-wren.png.

demo_bridge() {
  local arch=win32
  echo "== The controls in a browser without ActiveX, through the device bridge ($arch)"
  BRIDGE_ARCH=$arch node scripts/demo/bridge_pages.mjs "$demo_dir"
}
