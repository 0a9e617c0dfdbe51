# Installs the build into a fresh prefix and checks what the desktop and the shell expect there:
# the programs, the man pages, the completions, the AppStream metainfo, the desktop file, the
# manual and the translations.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${WORK}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
set(missing "")
foreach(path
    bin/stampora bin/stampora-batch
    share/man/man1/stampora.1 share/man/man1/stampora-batch.1
    share/bash-completion/completions/stampora-batch
    share/bash-completion/completions/stampora
    share/zsh/vendor-completions/_stampora-batch
    share/zsh/vendor-completions/_stampora
    share/metainfo/stampora.metainfo.xml
    share/applications/stampora.desktop
    share/stampora/masks
    share/stampora/doc/manual.html
    share/stampora/doc/screenshots/04-generate.png
    share/stampora/translations/stampora_de.qm)
  if(NOT EXISTS "${WORK}/${path}")
    list(APPEND missing "${path}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()
