# Copies the example pages and the client beside devicebridge.exe (cmake -P, with SOURCE
# the tree's root and TARGET the program's folder); a folder not in the tree yet is skipped.
foreach(folder examples/bridge bridge/client)
  file(MAKE_DIRECTORY ${TARGET}/${folder})
  if(IS_DIRECTORY ${SOURCE}/${folder})
    file(GLOB files LIST_DIRECTORIES false ${SOURCE}/${folder}/*)
    if(files)
      file(COPY ${files} DESTINATION ${TARGET}/${folder})
    endif()
  endif()
endforeach()
