# Settings panels and the chain area.
list(APPEND STAMPORA_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/chain_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chain_panel.h
  ${CMAKE_CURRENT_LIST_DIR}/item_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/item_panel.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_panels.h
  ${CMAKE_CURRENT_LIST_DIR}/style_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watermark_panels.cpp
)
