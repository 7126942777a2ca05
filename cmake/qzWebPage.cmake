# qz_web_page(<target> [FILES <path>@<page path>...]): a program built
# with emscripten becomes a page, <binary dir>/<target>/ (OUTPUT_DIRECTORY
# <dir> to choose another): index.html with index.js and index.wasm, and the
# files it may open beside them in files/, each with a gzip copy (.gz) for
# servers that serve those. Nothing is preloaded: a file is fetched when the
# program first opens it (the program waits there, as in a flip), so a page
# carries only what its program reads. <path> is a file or a folder (its
# files), relative to the current source folder; <page path> where the program
# finds it (a relative path in the program is taken from /). Every page has the bundled faces in
# /fonts, which the font mapper opens only for the text it draws.
# Used by qz's own build (cmake/web.cmake) and by the installed package.
include_guard(GLOBAL)

# Debian's emscripten runs its JavaScript optimiser on Debian's node modules,
# which a node from elsewhere does not look for: every compile and link is
# given them, whatever the user's shell says.
set(QZ_NODE_PATH "NODE_PATH=/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH})
  string(APPEND QZ_NODE_PATH ":$ENV{NODE_PATH}")
endif()
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env ${QZ_NODE_PATH}")
set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "env ${QZ_NODE_PATH}")

# The faces every page may open, in /fonts (the table matcher's folder):
# DejaVu, Liberation and the two IPA faces, from Debian's font packages.
set(QZ_WEB_FONTS
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf
  /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf /usr/share/fonts/opentype/ipafont-mincho/ipam.ttf)

# The page's shell and its file loader: set by whoever includes this file.
if(NOT QZ_WEB_SUPPORT_DIR)
  message(FATAL_ERROR "QZ_WEB_SUPPORT_DIR: the folder of shell.html and lazy_files.js")
endif()

# Data starts at 64 KiB, as no address below it is ever valid on the platform
# stood in for: a name pointer there would be taken for an atom (class names).
function(qz_web_page target)
  cmake_parse_arguments(PAGE "" "OUTPUT_DIRECTORY" "FILES" ${ARGN})
  if(NOT PAGE_OUTPUT_DIRECTORY)
    set(PAGE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${target})
  endif()
  set(items)
  foreach(font ${QZ_WEB_FONTS})
    get_filename_component(name ${font} NAME)
    list(APPEND items "${font}@/fonts/${name}")
  endforeach()
  list(APPEND items ${PAGE_FILES})
  # Directories given whole become their files.
  set(files)
  foreach(item ${items})
    string(FIND "${item}" "@" at REVERSE)
    string(SUBSTRING "${item}" 0 ${at} host)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${item}" ${after} -1 page)
    get_filename_component(host "${host}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(IS_DIRECTORY "${host}")
      file(GLOB_RECURSE inside RELATIVE "${host}" "${host}/*")
      foreach(relative ${inside})
        list(APPEND files "${host}/${relative}@${page}/${relative}")
      endforeach()
    else()
      list(APPEND files "${host}@${page}")
    endif()
  endforeach()
  # The list the page reads (page path -> URL), and the copies beside the page.
  set(manifest "Module.qzFiles = {\n")
  set(copies)
  foreach(item ${files})
    string(FIND "${item}" "@" at REVERSE)
    string(SUBSTRING "${item}" 0 ${at} host)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${item}" ${after} -1 page)
    string(REGEX REPLACE "^/+" "" relative "${page}")
    string(APPEND manifest "  '/${relative}': 'files/${relative}',\n")
    set(copy ${PAGE_OUTPUT_DIRECTORY}/files/${relative})
    add_custom_command(OUTPUT ${copy} ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${host} ${copy}
      COMMAND gzip -9 -n -k -f ${copy}
      DEPENDS ${host} VERBATIM)
    list(APPEND copies ${copy} ${copy}.gz)
  endforeach()
  string(APPEND manifest "};\n")
  set(manifest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}-files.js)
  file(WRITE ${manifest_file}.new "${manifest}")
  file(COPY_FILE ${manifest_file}.new ${manifest_file} ONLY_IF_DIFFERENT)
  add_custom_target(${target}-files DEPENDS ${copies})
  add_dependencies(${target} ${target}-files)

  target_link_options(${target} PRIVATE -sGLOBAL_BASE=65536 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    "-sASYNCIFY_IMPORTS=['__syscall_open','__syscall_openat']" -sMINIFY_HTML=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    -sTOTAL_STACK=1048576 -sFORCE_FILESYSTEM=1
    "SHELL:--shell-file ${QZ_WEB_SUPPORT_DIR}/shell.html"
    "SHELL:--js-library ${QZ_WEB_SUPPORT_DIR}/lazy_files.js"
    "SHELL:--pre-js ${manifest_file}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY ${PAGE_OUTPUT_DIRECTORY}
    LINK_DEPENDS "${QZ_WEB_SUPPORT_DIR}/shell.html;${QZ_WEB_SUPPORT_DIR}/lazy_files.js;${manifest_file}")
  # gzip copies of the page's own files, for servers that serve them.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND gzip -9 -n -k -f index.html index.js index.wasm
    WORKING_DIRECTORY ${PAGE_OUTPUT_DIRECTORY} VERBATIM)
endfunction()
