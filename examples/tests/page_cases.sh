# shellcheck shell=bash
# shellcheck disable=SC2034  # page_case_dir is read by the script that sources this one
# The cases of the example pages that belong to the controls: every row of controls.tsv
# whose folder has tests/pages/pages.sh brings its own, with their expected logs beside
# it, in the rows' order. After sourcing (from the root of the tree):
#   page_cases              the controls' case names
#   page_case_dir[<case>]   the folder of its expected log
#   page_case_<case>        the function that runs it ("-" in the name written "_")
page_cases=()
declare -gA page_case_dir=()
while read -r _folder; do
  [[ -f $_folder/tests/pages/pages.sh ]] || continue
  _before=${#page_cases[@]}
  # shellcheck source=/dev/null
  . "$_folder/tests/pages/pages.sh"
  for _case in "${page_cases[@]:_before}"; do page_case_dir[$_case]=$_folder/tests/pages; done
done < <(python3 packaging/controls.py folder)
unset _folder _before _case
