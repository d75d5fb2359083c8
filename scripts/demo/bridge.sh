# shellcheck shell=bash
# The device bridge: devicebridge.exe under Wine with the reader simulator, and Plover's
# bridge page in headless Chromium (Debian's chromium, driven through puppeteer-core from
# the bridge tests' modules), as a page in a browser without ActiveX uses the control.
# The page's results are printed decoded; its screenshot is build/demo/bridge-plover.png.

demo_bridge() {
  local arch=win32
  echo "== Device bridge ($arch): Plover's bridge page in headless Chromium"
  BRIDGE_ARCH=$arch node scripts/demo/bridge_page.mjs "$demo_dir/bridge-plover.png"
}
