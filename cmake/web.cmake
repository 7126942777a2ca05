# The browser build (emscripten): the same libraries (defined in the top-level
# CMakeLists.txt) over the web host, FreeType, zlib, libpng and giflib compiled
# from Debian's source packages (scripts/web-capture-libs.sh,
# scripts/web-freetype.sh), and one page per program in
# ${CMAKE_BINARY_DIR}/<program>/ (cmake/qzWebPage.cmake).
#   emcmake cmake -S . -B build-web   (make web does it all)
# `cmake --install` of this tree gives the package a user's own page is made
# with: find_package(qz) and qz_web_page(<target> FILES ...).
set(QZ_WEB_FREETYPE "${CMAKE_BINARY_DIR}/freetype" CACHE PATH "FreeType built for the web (scripts/web-freetype.sh)")
if(NOT EXISTS "${QZ_WEB_FREETYPE}/lib/libfreetype.a")
  message(FATAL_ERROR "No FreeType for the web in ${QZ_WEB_FREETYPE}: run scripts/web-freetype.sh ${CMAKE_BINARY_DIR}")
endif()
set(QZ_WEB_CAPTURE_LIBS "${CMAKE_BINARY_DIR}/capture-libs" CACHE PATH
  "zlib, libpng and giflib built for the web (scripts/web-capture-libs.sh)")
if(NOT EXISTS "${QZ_WEB_CAPTURE_LIBS}/lib/libgif.a")
  message(FATAL_ERROR "No capture libraries for the web in ${QZ_WEB_CAPTURE_LIBS}: run scripts/web-capture-libs.sh ${CMAKE_BINARY_DIR}")
endif()
# As libraries of our own, so that the installed package carries them.
add_library(qz_freetype INTERFACE)
target_include_directories(qz_freetype INTERFACE $<BUILD_INTERFACE:${QZ_WEB_FREETYPE}/include/freetype2>)
target_link_libraries(qz_freetype INTERFACE
  "$<BUILD_INTERFACE:${QZ_WEB_FREETYPE}/lib/libfreetype.a>" "$<INSTALL_INTERFACE:$<INSTALL_PREFIX>/lib/qz-web/libfreetype.a>")
add_library(qz_capture_libs INTERFACE)
target_include_directories(qz_capture_libs INTERFACE $<BUILD_INTERFACE:${QZ_WEB_CAPTURE_LIBS}/include>)
foreach(lib libpng16 libgif libz)
  target_link_libraries(qz_capture_libs INTERFACE
    "$<BUILD_INTERFACE:${QZ_WEB_CAPTURE_LIBS}/lib/${lib}.a>" "$<INSTALL_INTERFACE:$<INSTALL_PREFIX>/lib/qz-web/${lib}.a>")
endforeach()

# Debian's stb_vorbis, compiled into the page (platform/sound/stb_vorbis_build.cpp):
# its header copied into the build, away from the system's other headers.
configure_file(/usr/include/stb/stb_vorbis.h ${CMAKE_BINARY_DIR}/include/stb/stb_vorbis.h COPYONLY)
set(QZ_WEB_STB_INCLUDE ${CMAKE_BINARY_DIR}/include)

# MIDI in the pages (platform/sound/synth_web.cpp): FluidSynth for the web from
# npm's js-synthesizer (scripts/setup.sh installs it in ${CMAKE_BINARY_DIR}/npm)
# and Debian's TimGM6mb SoundFont, in one folder the pages share, fetched only
# when a program first wants a MIDI device. Without them the pages have none.
set(QZ_WEB_SYNTH ${CMAKE_BINARY_DIR}/npm/node_modules/js-synthesizer)
if(EXISTS ${QZ_WEB_SYNTH}/dist/js-synthesizer.min.js AND EXISTS /usr/share/sounds/sf2/TimGM6mb.sf2)
  configure_file(${QZ_WEB_SYNTH}/dist/js-synthesizer.min.js ${CMAKE_BINARY_DIR}/midi/js-synthesizer.min.js COPYONLY)
  configure_file(${QZ_WEB_SYNTH}/externals/libfluidsynth-2.4.6.js ${CMAKE_BINARY_DIR}/midi/libfluidsynth.js COPYONLY)
  configure_file(/usr/share/sounds/sf2/TimGM6mb.sf2 ${CMAKE_BINARY_DIR}/midi/TimGM6mb.sf2 COPYONLY)
endif()

set(QZ_WEB_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/host/web)
cmake_path(NORMAL_PATH QZ_WEB_SUPPORT_DIR)
include(${CMAKE_CURRENT_LIST_DIR}/qzWebPage.cmake)

# The pages of our own programs (called once the libraries are defined).
macro(qz_web_pages)
  qz_web_page(noise-demo)
  add_executable(showcase examples/showcase/showcase.cpp examples/showcase/scenes.cpp
    examples/showcase/sound_scene.cpp)
  target_include_directories(showcase PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(showcase PRIVATE QZ_SHOWCASE_ASSETS="/assets")
  target_link_libraries(showcase PRIVATE qz_entry)
  qz_web_page(showcase FILES ${PROJECT_SOURCE_DIR}/examples/showcase/assets@/assets)
  # make test-web replaces this page with the one a user builds from the installed package.
  add_executable(first-program examples/first_program/first_program.cpp)
  target_link_libraries(first-program PRIVATE qz_entry)
  qz_web_page(first-program FILES ${PROJECT_SOURCE_DIR}/examples/showcase/assets/palette.bmp@/palette.bmp
    ${PROJECT_SOURCE_DIR}/examples/showcase/assets/tiles.bmp@/tiles.bmp
    ${PROJECT_SOURCE_DIR}/examples/showcase/assets/blip.wav@/blip.wav)
  add_executable(window-check examples/window_check/main.cpp)
  target_link_libraries(window-check PRIVATE qz_entry)
  qz_web_page(window-check)
  # Code page 932's vendor characters, for make test-web (the desktop's twin is qz_cp932_check).
  add_executable(cp932-check tests/web/cp932_check.cpp)
  target_link_libraries(cp932-check PRIVATE qz_entry)
  qz_web_page(cp932-check)
  # The browser test's sound page (tests/web/sound_page.cpp) with the WAV fixtures.
  add_executable(sound-check tests/web/sound_page.cpp tests/web/sound_calls.cpp)
  target_link_libraries(sound-check PRIVATE qz_entry)
  qz_web_page(sound-check FILES ${PROJECT_SOURCE_DIR}/tests/data/wav@/wav)
endmacro()

# The package: libraries (ours and the ones built for the web), headers, the
# page function with the shell and the file loader.
macro(qz_web_install)
  include(GNUInstallDirs)
  include(CMakePackageConfigHelpers)
  set_target_properties(qz_platform PROPERTIES EXPORT_NAME platform)
  set_target_properties(qz PROPERTIES EXPORT_NAME qz)
  set_target_properties(qz_host_web PROPERTIES EXPORT_NAME host_web)
  set_target_properties(qz_entry PROPERTIES EXPORT_NAME entry)
  set_target_properties(qz_freetype PROPERTIES EXPORT_NAME freetype)
  set_target_properties(qz_capture_libs PROPERTIES EXPORT_NAME capture_libs)
  install(TARGETS qz_platform qz qz_host_web qz_entry qz_freetype qz_capture_libs EXPORT qzTargets
    ARCHIVE DESTINATION lib)
  install(FILES ${QZ_WEB_FREETYPE}/lib/libfreetype.a ${QZ_WEB_CAPTURE_LIBS}/lib/libpng16.a
    ${QZ_WEB_CAPTURE_LIBS}/lib/libgif.a ${QZ_WEB_CAPTURE_LIBS}/lib/libz.a DESTINATION lib/qz-web)
  foreach(header ${QZ_PUBLIC_HEADERS})
    get_filename_component(dir ${header} DIRECTORY)
    install(FILES ${header} DESTINATION include/qz/${dir})
  endforeach()
  install(EXPORT qzTargets NAMESPACE qz:: DESTINATION lib/cmake/qz)
  install(FILES cmake/qzWebPage.cmake DESTINATION lib/cmake/qz)
  install(FILES platform/host/web/shell.html platform/host/web/lazy_files.js DESTINATION share/qz/web)
  set(QZ_INSTALL_ASSETS share/qz/assets)
  install(FILES examples/showcase/assets/palette.bmp examples/showcase/assets/tiles.bmp
    examples/showcase/assets/picture.bmp examples/showcase/assets/blip.wav DESTINATION ${QZ_INSTALL_ASSETS})
  configure_package_config_file(cmake/qzWebConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/qzConfig.cmake
    INSTALL_DESTINATION lib/cmake/qz PATH_VARS QZ_INSTALL_ASSETS)
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qzConfigVersion.cmake COMPATIBILITY SameMinorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qzConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/qzConfigVersion.cmake
    DESTINATION lib/cmake/qz)
endmacro()
