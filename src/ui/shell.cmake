# The main window around the parts, the generation panel, the look, the stand-in dialogs.
list(APPEND STAMPORA_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.h
)
