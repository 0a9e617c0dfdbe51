# The main window around the parts, the generation panel, the look, the stand-in dialogs.
list(APPEND STAMPORA_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/generation_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/generation_panel.h
  ${CMAKE_CURRENT_LIST_DIR}/help_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window.h
  ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icons.h
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.h
  ${CMAKE_CURRENT_LIST_DIR}/overlays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays.h
  ${CMAKE_CURRENT_LIST_DIR}/screenshot_tour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.h
  ${CMAKE_CURRENT_LIST_DIR}/screenshot_tour.h
  ${CMAKE_CURRENT_LIST_DIR}/theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme.h
)
# The About box shows the project's version; the manual is found in the source tree when the
# program runs from a build.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/main_window.cpp PROPERTIES
  COMPILE_DEFINITIONS "STAMPORA_VERSION=\"${PROJECT_VERSION}\"")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/help_window.cpp PROPERTIES
  COMPILE_DEFINITIONS "STAMPORA_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
