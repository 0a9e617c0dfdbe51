# The picture list, the preview and the crop window.
list(APPEND STAMPORA_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/crop_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crop_window.h
  ${CMAKE_CURRENT_LIST_DIR}/picture_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_list.h
  ${CMAKE_CURRENT_LIST_DIR}/preview_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_view.h
)
