#!/usr/bin/env python3
"""Opens each example page in headless Chromium, a browser that creates no ActiveX
control, and checks that the page shows its fallback text: the words that say which
control is missing must be rendered (in the body's innerText, which holds only what is
displayed) in a box of non-zero size. Writes a screenshot of each page.

    fallback_test.py <output folder>

Needs Debian's chromium (scripts/bootstrap.sh installs it). No network is used: the pages
are opened from file:// and the browser's background services are off.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Each page and the words its fallback must show.
PAGES = [
    ("harkline.html", "The Harkline call-monitoring control is not available"),
    ("cardlet.html", "The Cardlet card-ID reader control is not available"),
    ("plover.html", "The Plover contactless card reader control is not available"),
    ("wren.html", "The Wren card-number reader control is not available"),
]

# Run once the browser has decided on the <object>s (after load): what is rendered, and
# the size of every fallback paragraph.
PROBE = """
<script type="text/javascript">
window.addEventListener("load", function () {
  setTimeout(function () {
    var boxes = [];
    var missing = document.querySelectorAll("object .missing");
    for (var i = 0; i < missing.length; i++) {
      var r = missing[i].getBoundingClientRect();
      boxes.push(Math.round(r.width) + "x" + Math.round(r.height));
    }
    document.body.setAttribute("data-probe-boxes", boxes.join(" "));
    document.body.setAttribute("data-probe-text", document.body.innerText);
  }, 100);
});
</script>
"""

BROWSER_SECONDS = 60


def chromium(profile, *args):
    command = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
               "--no-default-browser-check", "--disable-extensions", "--disable-sync",
               "--disable-background-networking", "--disable-component-update",
               "--user-data-dir=" + profile, "--window-size=1000,700", *args]
    try:
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, timeout=BROWSER_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        print(f"fallback_test: chromium did not finish in {BROWSER_SECONDS} s: {' '.join(args)}")
        return subprocess.CompletedProcess(command, -1, stdout=b"")


def attribute(dom, name):
    found = re.search(r'<body[^>]*\s' + name + r'="([^"]*)"', dom)
    return None if found is None else html.unescape(found.group(1))


def is_png(path):
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        return f.read(8) == b"\x89PNG\r\n\x1a\n"


def normalise(text):
    return " ".join(text.split())


def check_page(page, words, out, profile):
    failures = []
    source = os.path.join(ROOT, "examples", page)
    with open(source, encoding="utf-8") as f:
        text = f.read()
    if "</body>" not in text:
        return [page + ": no </body> to put the probe before"]
    probed = os.path.join(out, "probe-" + page)
    with open(probed, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", PROBE + "</body>", 1))

    # The virtual time lets the load handler's timer run before the DOM is written out.
    dom = chromium(profile, "--virtual-time-budget=5000", "--dump-dom", "file://" + probed)
    dumped = dom.stdout.decode("utf-8", "replace")
    rendered = attribute(dumped, "data-probe-text")
    boxes = attribute(dumped, "data-probe-boxes")
    if rendered is None:
        failures.append(f"{page}: the browser did not run the probe (exit {dom.returncode})")
    else:
        if words not in normalise(rendered):
            failures.append(f"{page}: the rendered page does not show \"{words}\"")
        if not boxes or any(b.startswith("0x") or b.endswith("x0") for b in boxes.split()):
            failures.append(f"{page}: a fallback inside <object> has no visible box ({boxes or 'none'})")

    shot = os.path.join(out, page.replace(".html", ".png"))
    if os.path.exists(shot):
        os.remove(shot)
    chromium(profile, "--screenshot=" + shot, "file://" + source)
    if not is_png(shot):
        failures.append(f"{page}: no screenshot written to {shot}")
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if shutil.which("chromium") is None:
        print("fallback_test: chromium is not installed (scripts/bootstrap.sh installs it)")
        return 1
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory(prefix="fallback-chromium-") as profile:
        for page, words in PAGES:
            found = check_page(page, words, out, profile)
            print(("FAIL " if found else "ok ") + page)
            failures += found
    for f in failures:
        print(f)
    print("screenshots in " + out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
