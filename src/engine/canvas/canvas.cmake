# The 2D canvas: retained layers, the batched renderer, FreeType text and text fields.
# Part of zarvo_engine (core.cmake).
target_sources(zarvo_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyph_atlas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_field.cpp
)
