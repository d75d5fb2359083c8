# shellcheck shell=bash
# The example pages (examples/*.html) in the container host's page mode against the
# simulators, as a page developer opens them: what each page's scripts called, what came
# back, which events fired and what the page wrote into itself.

demo_pages() {
  local arch=win32
  echo "== Example pages in the host's page mode ($arch)"
  # The controls' cases (the host's own are its tests, not part of the show).
  # shellcheck source=examples/tests/page_cases.sh
  . examples/tests/page_cases.sh
  PAGES_KEEP=1 examples/tests/run_pages.sh "$arch" "${page_cases[@]}" || return 1
  local name
  for name in "${page_cases[@]}"; do
    case $name in
      *-*) echo "-- examples/${name%%-*}.html, ${name#*-} mode" ;;
      *) echo "-- examples/$name.html" ;;
    esac
    awk -F'\t' '
      $1 == "call"   { line = "  call    " $2; for (i = 3; i <= NF; i++) line = line " " $i; print line; next }
      $1 == "result" && $3 != "unused" && $3 != "empty" { printf "  result  %s %s\n", $2, $3; next }
      $1 == "event"  { line = "  event   " $2; for (i = 3; i <= NF; i++) line = line " " $i; print line; next }
      $1 == "set"    { printf "  page    %s = %s\n", $2, $3; next }
      $1 == "click"  { printf "  click   %s\n", $2; next }
      $1 == "alert" || $1 == "msgbox" { printf "  %-7s %s\n", $1, $2; next }
      $1 == "scripterror" { printf "  script error, line %s: %s\n", $2, $3; next }
    ' "$TESTBED_BUILD_DIR/pages-$arch/$name.log"
  done
}
