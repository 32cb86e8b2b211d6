# The page a browser opens: build-web/web/ holds index.html (ours: emscripten's page
# generator crashes in its minifier when optimising), seeker.js, seeker.wasm and
# seeker.data, the one packaged file with the levels, the assets and the fonts, found in the
# browser's file system at the same paths as natively (under /seeker, and the fonts at their
# system paths). app/web_main.cpp runs the game through host/web/; host/web/seeker_page.js
# is the page's side of it. Serve the folder as it is from any static host (`make web-serve`).
set(SEEKER_WEB_PAGE_DIR ${PROJECT_BINARY_DIR}/web)
set(SEEKER_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(SEEKER_WEB_BOLD_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
add_executable(seeker_page ${PROJECT_SOURCE_DIR}/app/web_main.cpp)
target_link_libraries(seeker_page PRIVATE seeker_app seeker_desktop)
set_target_properties(seeker_page PROPERTIES OUTPUT_NAME seeker SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${SEEKER_WEB_PAGE_DIR})
target_link_options(seeker_page PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=0
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap
  # Two functions of one name (a page function and a C one, say) link to a trap at run time:
  # a failed link says so instead.
  -Wl,--fatal-warnings
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/host/web/seeker_page.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/levels@/seeker/levels"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/seeker/assets"
  "SHELL:--preload-file ${SEEKER_WEB_FONT}@${SEEKER_WEB_FONT}"
  "SHELL:--preload-file ${SEEKER_WEB_BOLD_FONT}@${SEEKER_WEB_BOLD_FONT}")
# A changed level, asset or page script packages and links the page again.
file(GLOB_RECURSE SEEKER_WEB_DATA CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/levels/* ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET seeker_page APPEND PROPERTY LINK_DEPENDS ${SEEKER_WEB_DATA}
  ${PROJECT_SOURCE_DIR}/host/web/seeker_page.js ${PROJECT_SOURCE_DIR}/host/web/index.html)
add_custom_command(TARGET seeker_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/host/web/index.html
    ${SEEKER_WEB_PAGE_DIR}/index.html
  VERBATIM)

# The browser tests (tests/web/): the page in headless Chromium, driven through puppeteer-core
# (installed from tests/web/package-lock.json; no browser is downloaded). One test of the web
# build's suite, so `make test-web` runs it.
add_test(NAME browser
  COMMAND sh -c "npm ci --no-audit --no-fund --loglevel=error && node --test --test-concurrency=1"
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/web)
set_tests_properties(browser PROPERTIES ENVIRONMENT "SEEKER_WEB_DIR=${SEEKER_WEB_PAGE_DIR}" TIMEOUT 900)
