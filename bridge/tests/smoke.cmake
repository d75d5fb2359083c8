# The bridge's smoke test under Wine (smoke.sh): devicebridge.exe of the bridge-win32
# and bridge-win64 presets with the controls of the win32 and win64 presets, each arch
# on a bed of its own. Included by the root CMakeLists.txt in the native preset.
foreach(bits 32 64)
  set(BRIDGE_WIN${bits}_BUILD ${PROJECT_SOURCE_DIR}/build/bridge-win${bits}
      CACHE PATH "Build folder of the bridge-win${bits} preset (devicebridge.exe)")
  add_test(NAME bridge_smoke_win${bits}
    COMMAND ${CMAKE_COMMAND} -E env TESTBED_CLI=$<TARGET_FILE:testbed-cli>
      bash ${PROJECT_SOURCE_DIR}/tools/wine/run.sh
      bash ${CMAKE_CURRENT_LIST_DIR}/smoke.sh win${bits} ${PROJECT_SOURCE_DIR}/build/win${bits}
        ${BRIDGE_WIN${bits}_BUILD})
  wine_bed_tests(bridge_smoke_win${bits})
  set_tests_properties(bridge_smoke_win${bits} PROPERTIES TIMEOUT 300)
endforeach()
