# The information dialog, the watermark picture editor, the brush designer and the names dialog.
list(APPEND STAMPORA_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.h
  # The brush designer.
  ${CMAKE_CURRENT_LIST_DIR}/brush_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brush_dialog.h
  # The information dialog and the picture editor.
  ${CMAKE_CURRENT_LIST_DIR}/picture_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_editor.h
  ${CMAKE_CURRENT_LIST_DIR}/info_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/info_dialog.h
  # The names a run would write ("Names...").
  ${CMAKE_CURRENT_LIST_DIR}/names_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names_dialog.h
)
