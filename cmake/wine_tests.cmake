# The integration tests under Wine run side by side, each on a Wine bed of its own:
# tools/wine/testbed.sh up prepares a pool of beds (prefix, HOME, display, wineserver,
# desktop) and writes a ctest resource file with one "winebed" per bed; a test run by
# ctest with that file (tools/wine/ctest-beds.sh) is handed one bed
# (CTEST_RESOURCE_GROUP_0_WINEBED), and tools/wine/env.sh, and so TestBed::Get(), picks it.
#
# WINE_BED_TEST_PROPERTIES is for gtest_discover_tests(... PROPERTIES ...);
# wine_bed_tests(<test>...) gives the same properties to tests made with add_test.
# WINE_BED_RESOURCES alone is for a test of another label (the benchmarks).
set(WINE_BED_RESOURCES RESOURCE_GROUPS winebed:1)
set(WINE_BED_TEST_PROPERTIES LABELS integration ${WINE_BED_RESOURCES})

function(wine_bed_tests)
  set_tests_properties(${ARGN} PROPERTIES ${WINE_BED_TEST_PROPERTIES})
endfunction()
