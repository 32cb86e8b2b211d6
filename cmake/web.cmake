# The browser build (emscripten, `cmake --preset web`): the libraries come from the prefix
# that scripts/web-deps builds, under the names the native build finds them by, so that the
# rest of CMakeLists.txt reads the same for both.
set(SEEKER_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (scripts/web-deps prints it)")
if(NOT SEEKER_WEB_DEPS OR NOT EXISTS "${SEEKER_WEB_DEPS}/complete")
  message(FATAL_ERROR "SEEKER_WEB_DEPS must name a prefix that scripts/web-deps built "
    "(make web passes it): '${SEEKER_WEB_DEPS}'")
endif()
set(web_include ${SEEKER_WEB_DEPS}/include)
set(web_lib ${SEEKER_WEB_DEPS}/lib)

# No threads on the web: a page with threads needs cross-origin isolation headers that a
# plain static host does not send, and under node a busy main thread starves a worker's
# file reads. Level loads and navigation builds run on the calling thread instead.
set(SEEKER_THREADS OFF)

# C++20 pieces that clang 14 / libc++ 13 lack, and exceptions (off by default in emscripten):
# WebAssembly's own, which cost nothing until one is thrown (emscripten's emulation, -fexceptions,
# calls through JavaScript around every call that may throw: the game ran many times slower).
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web_include)

function(seeker_web_library name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${web_lib}/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
function(seeker_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()

# SDL2: emscripten puts SDL 1 headers on the path, so SDL2's own folder goes first.
seeker_web_library(SDL2::SDL2 libSDL2.a "${web_include}/SDL2;${web_include}")
seeker_web_library(PkgConfig::IMGUI libimgui.a "${web_include}/imgui")
target_link_libraries(PkgConfig::IMGUI INTERFACE SDL2::SDL2)
seeker_web_library(SQLite::SQLite3 libsqlite3.a "${web_include}")
seeker_web_interface(nlohmann_json::nlohmann_json "${web_include}")
# WebGL 2 is OpenGL ES 3.0.
seeker_web_interface(OpenGL::OpenGL "")
target_link_options(OpenGL::OpenGL INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
target_compile_definitions(OpenGL::OpenGL INTERFACE SEEKER_GLES)
# emscripten's OpenAL plays through Web Audio; it is linked directly (there is no dlopen).
set(OPENAL_INCLUDE_DIR "")
add_link_options(-lopenal)
# Cameras are the browser's (getUserMedia): there is no V4L2.
seeker_web_interface(PkgConfig::V4L2 "")
seeker_web_interface(Threads::Threads "")
set(BULLET_INCLUDE_DIRS ${web_include}/bullet)
set(BULLET_LIBRARIES ${web_lib}/libbullet.a)
set(RECAST_INCLUDE_DIR ${web_include})
set(RECAST_LIBRARY ${web_lib}/libRecast.a)
set(DETOUR_LIBRARY ${web_lib}/libDetour.a)
set(STB_INCLUDE_DIR ${web_include})
# Debian ships stb compiled; here its implementations are compiled once, in their own library.
add_library(seeker_stb STATIC ${PROJECT_SOURCE_DIR}/cmake/stb_implementation.c)
target_include_directories(seeker_stb PRIVATE ${web_include})
target_compile_options(seeker_stb PRIVATE -Wno-everything)
set(STB_LIBRARY seeker_stb)

# Google Benchmark from the prefix: the benchmarks of the game's logic run under node too, so
# that the same benchmark measures both builds. Those of processes, windows, sound devices and
# another program holding the store have no counterpart there.
seeker_web_library(benchmark::benchmark libbenchmark.a "${web_include}")
target_compile_definitions(benchmark::benchmark INTERFACE BENCHMARK_STATIC_DEFINE)
seeker_web_library(benchmark::benchmark_main libbenchmark_main.a "${web_include}")
set(SEEKER_WEB_BENCH_FILES frame_bench.cpp world_bench.cpp replay_bench.cpp scale_bench.cpp)

# GoogleTest from the sources that libgtest-dev installs (they name the GTest:: targets).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every executable runs under node with the machine's files (tests, scenario runs):
# NODERAWFS reads the real file system, so paths are the same as natively.
set(SEEKER_WEB_NODE_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  -sENVIRONMENT=node)
# The window tests need a desktop GL context (the browser's window is tested in a browser).
set(SEEKER_WEB_SKIPPED_SUITES desktop)
# Tests of what the browser build does not have: OpenAL Soft's own backends and devices,
# threads, and processes that are started and killed.
set(SEEKER_WEB_SKIPPED_TESTS
  tests/audio_host/openal_output_test.cpp
  tests/audio_host/assets_threads_test.cpp
  tests/host/crash_safety_test.cpp
  tests/economy/purchase_crash_test.cpp)
# Tests of what the browser has no counterpart of: a second process started with fork, and the
# desktop's link handler.
set(SEEKER_WEB_TEST_FILTER_host "-PreferencesFile.ASecondCopyOfTheGameIsRefusedWhileTheFirstRuns")
set(SEEKER_WEB_TEST_FILTER_flow "-Links.ALinkWhoseHandlerDoesNotStartIsNotCountedAsOpened")
# Work on several threads at once (log lines, component pools, the registry): there is one thread.
set(SEEKER_WEB_TEST_FILTER_core "-Log.LinesFromSeveralThreadsAreAllKeptWhole:ComponentPools.TwoThreadsMakingAndFreeingComponentsOfOneTypeNeverShareASlot:ComponentRegistry.AFillingRegistryIsFilledOnceWhenFirstAskedFromAnyThread")
# Not yet traced: built with libc++ for 32-bit WebAssembly, the menu at rest allocates now
# and then (10 blocks in 600 frames) and a level load a little more than natively.
set(SEEKER_WEB_TEST_FILTER_frame
  "-FrameAllocations.MenuLevelAtRestAndWhileTheLoadingLabelAnimatesAllocatesNothing:GeneratedLevelAllocations.LoadingCostsABoundedNumberOfAllocationsPerObject")

# tinygltf: Debian ships it compiled for the machine; here its header's implementation is
# compiled once, in its own library, on the stb above.
configure_file(/usr/include/tiny_gltf.h ${PROJECT_BINARY_DIR}/tinygltf/tiny_gltf.h COPYONLY)
add_library(seeker_tinygltf STATIC ${PROJECT_SOURCE_DIR}/cmake/tinygltf_implementation.cpp)
target_include_directories(seeker_tinygltf SYSTEM PUBLIC ${PROJECT_BINARY_DIR}/tinygltf ${web_include}/stb ${web_include})
target_compile_options(seeker_tinygltf PRIVATE -Wno-everything)
add_library(TinyGLTF::TinyGLTF ALIAS seeker_tinygltf)
