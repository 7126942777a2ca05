# The browser build (emscripten): the same libraries (defined in the top-level
# CMakeLists.txt) over the web host, FreeType compiled from Debian's source
# package (scripts/web-freetype.sh), and one page per program in
# ${CMAKE_BINARY_DIR}/<program>/.
#   emcmake cmake -S . -B build-web -DQZ_WEB_FREETYPE=<dir>   (make web does it all)
set(QZ_WEB_FREETYPE "${CMAKE_BINARY_DIR}/freetype" CACHE PATH "FreeType built for the web (scripts/web-freetype.sh)")
if(NOT EXISTS "${QZ_WEB_FREETYPE}/lib/libfreetype.a")
  message(FATAL_ERROR "No FreeType for the web in ${QZ_WEB_FREETYPE}: run scripts/web-freetype.sh ${CMAKE_BINARY_DIR}")
endif()
add_library(qz_freetype INTERFACE)
target_include_directories(qz_freetype INTERFACE "${QZ_WEB_FREETYPE}/include/freetype2")
target_link_libraries(qz_freetype INTERFACE "${QZ_WEB_FREETYPE}/lib/libfreetype.a")

# Debian's emscripten runs its JavaScript optimiser on Debian's node modules,
# which a node from elsewhere does not look for: every compile and link is
# given them, whatever the user's shell says.
set(QZ_NODE_PATH "NODE_PATH=/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH})
  string(APPEND QZ_NODE_PATH ":$ENV{NODE_PATH}")
endif()
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env ${QZ_NODE_PATH}")
set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "env ${QZ_NODE_PATH}")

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

# The faces every page carries, preloaded into /fonts (the table matcher's
# folder): DejaVu, Liberation and the two IPA faces.
set(QZ_WEB_FONTS
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf
  /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf /usr/share/fonts/opentype/ipafont-mincho/ipam.ttf)

# qz_web_page(<target> [PRELOAD <host path>@<page path>...]): <target> becomes
# <binary dir>/<target>/index.html with its .js, .wasm and .data (the preloaded files).
#
# Data starts at 64 KiB, as no address below it is ever valid on the platform
# stood in for: a name pointer there would be taken for an atom (class names).
function(qz_web_page target)
  cmake_parse_arguments(PAGE "" "" "PRELOAD" ${ARGN})
  set(flags -sGLOBAL_BASE=65536 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMINIFY_HTML=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    -sTOTAL_STACK=1048576 "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/platform/host/web/shell.html")
  foreach(font ${QZ_WEB_FONTS})
    get_filename_component(name ${font} NAME)
    list(APPEND flags "SHELL:--preload-file ${font}@/fonts/${name}")
  endforeach()
  foreach(item ${PAGE_PRELOAD})
    list(APPEND flags "SHELL:--preload-file ${item}")
  endforeach()
  target_link_options(${target} PRIVATE ${flags})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${target}
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/host/web/shell.html)
endfunction()

# The pages of our own programs (called once the libraries are defined).
macro(qz_web_pages)
  qz_web_page(noise-demo)
  add_executable(showcase examples/showcase/showcase.cpp examples/showcase/scenes.cpp)
  target_include_directories(showcase PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(showcase PRIVATE QZ_SHOWCASE_ASSETS="/assets")
  target_link_libraries(showcase PRIVATE qz_entry)
  qz_web_page(showcase PRELOAD ${PROJECT_SOURCE_DIR}/examples/showcase/assets@/assets)
  add_executable(window-check examples/window_check/main.cpp)
  target_link_libraries(window-check PRIVATE qz_entry)
  qz_web_page(window-check)
  # The browser test's sound page (tests/web/sound_page.cpp) with the WAV fixtures.
  add_executable(sound-check tests/web/sound_page.cpp tests/web/sound_calls.cpp)
  target_link_libraries(sound-check PRIVATE qz_entry)
  qz_web_page(sound-check PRELOAD ${PROJECT_SOURCE_DIR}/tests/data/wav@/wav)
endmacro()
