# The game's page (the browser build): index.html (ours), seeker.js, seeker.wasm and
# seeker.data (the levels, the assets and the font) at the top of the build folder, to be
# served as they are from any static host (`make web-serve` on this machine). app/web_main.cpp
# runs the game through host/web/ (linked into seeker_desktop).
set(SEEKER_WEB_PAGE ${PROJECT_SOURCE_DIR}/host/web/page)
set(SEEKER_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
add_executable(seeker_page ${PROJECT_SOURCE_DIR}/app/web_main.cpp)
target_link_libraries(seeker_page PRIVATE seeker_app)
set_target_properties(seeker_page PROPERTIES OUTPUT_NAME seeker SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
  LINK_DEPENDS "${SEEKER_WEB_PAGE}/seeker_page.js")
target_link_options(seeker_page PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap
  "SHELL:--pre-js ${SEEKER_WEB_PAGE}/seeker_page.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/levels@/levels"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${SEEKER_WEB_FONT}@/fonts/DejaVuSans.ttf")
add_custom_command(TARGET seeker_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SEEKER_WEB_PAGE}/index.html ${PROJECT_BINARY_DIR}/index.html
  VERBATIM)
