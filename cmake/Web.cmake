# The browser build (emscripten): the same platform layer, core and scene as the desktop build, on
# the backend in platform/web. The libraries come built for wasm in BRACKWEN_WEB_PREFIX
# (scripts/web.sh builds them there from Debian's sources).
set(BRACKWEN_WEB_PREFIX "" CACHE PATH "Where SDL2, SDL2_ttf, FreeType, libpng, libjpeg, giflib and zlib for wasm are")
if(NOT BRACKWEN_WEB_PREFIX)
  message(FATAL_ERROR "Set BRACKWEN_WEB_PREFIX to the libraries built for wasm (scripts/web.sh build)")
endif()

include(cmake/Brackwen.cmake)

# Errors in the C++ code are values, but allocation failures and the standard library still
# throw; catching them needs exceptions on, as on the desktop.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Standard headers this emscripten's libc++ lacks or only half has; its clang warns that the
# coroutine support they build on will move.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/platform/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(web_prefix ${BRACKWEN_WEB_PREFIX})
add_library(bw_web_libraries INTERFACE)
target_include_directories(bw_web_libraries SYSTEM INTERFACE
  ${web_prefix}/include ${web_prefix}/include/SDL2 ${web_prefix}/include/freetype2)
foreach(lib SDL2_ttf freetype SDL2 png16 jpeg gif z)
  if(NOT EXISTS ${web_prefix}/lib/lib${lib}.a)
    message(FATAL_ERROR "${web_prefix}/lib/lib${lib}.a is missing (scripts/web.sh build makes it)")
  endif()
  target_link_libraries(bw_web_libraries INTERFACE ${web_prefix}/lib/lib${lib}.a)
endforeach()

# ICU's category data is too large for a page, so the lookup is made at build time from the
# host's ICU by a host program.
find_program(BRACKWEN_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(bw_generated ${CMAKE_BINARY_DIR}/generated)
set(letter_table ${bw_generated}/platform/web/letter_or_number_table.h)
add_custom_command(
  OUTPUT ${letter_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bw_generated}/platform/web
  COMMAND ${BRACKWEN_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR} -o ${bw_generated}/letter_table_gen
          ${PROJECT_SOURCE_DIR}/platform/web/letter_table_gen.cpp
          ${PROJECT_SOURCE_DIR}/platform/unicode.cpp -licuuc
  COMMAND ${bw_generated}/letter_table_gen ${letter_table}
  DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/letter_table_gen.cpp
          ${PROJECT_SOURCE_DIR}/platform/unit_ranges.h
          ${PROJECT_SOURCE_DIR}/platform/unicode.cpp
  COMMENT "Listing ICU's letters and numbers with the host's ICU")

brackwen_library(bw_platform platform)
get_target_property(platform_sources bw_platform SOURCES)
list(FILTER platform_sources EXCLUDE REGEX "/platform/unicode\\.cpp$")
set_target_properties(bw_platform PROPERTIES SOURCES "${platform_sources}")
target_sources(bw_platform PRIVATE
  ${PROJECT_SOURCE_DIR}/platform/web/unicode_web.cpp
  ${PROJECT_SOURCE_DIR}/platform/web/portable_unicode.cpp
  ${letter_table})
target_include_directories(bw_platform PRIVATE ${bw_generated})
target_link_libraries(bw_platform PUBLIC bw_web_libraries)

brackwen_library(bw_render platform/render)
target_link_libraries(bw_render PUBLIC bw_platform)
target_compile_definitions(bw_render PRIVATE
  BRACKWEN_FONT_PATH="/fonts/DejaVuSans.ttf"
  BRACKWEN_BOLD_FONT_PATH="/fonts/DejaVuSans-Bold.ttf")

brackwen_library(bw_platform_web platform/web)
get_target_property(web_sources bw_platform_web SOURCES)
list(FILTER web_sources EXCLUDE REGEX "/(letter_table_gen|unicode_web|portable_unicode)\\.cpp$")
set_target_properties(bw_platform_web PROPERTIES SOURCES "${web_sources}")
target_link_libraries(bw_platform_web PUBLIC bw_render)

include(cmake/Levels.cmake)

# nlohmann-json is header-only: the host's Debian headers serve the page as they are, copied
# beside the build so that no other host header comes into the wasm build's path.
find_path(BRACKWEN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(bw_json_include ${CMAKE_BINARY_DIR}/json-include)
file(COPY ${BRACKWEN_JSON_INCLUDE}/nlohmann DESTINATION ${bw_json_include})
target_include_directories(bw_core SYSTEM PUBLIC ${bw_json_include})

# The fonts carry only the characters the app can show (app/shown_characters.h), listed with the
# host's ICU as the desktop build reads it; the layout tables SDL_ttf does not read stay out,
# the kerning it does read stays in.
set(font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${font_dir}/${font})
    message(FATAL_ERROR "${font_dir}/${font} is missing (Debian's fonts-dejavu-core)")
  endif()
endforeach()
find_program(BRACKWEN_HOST_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(font_characters ${bw_generated}/font_characters.txt)
add_custom_command(
  OUTPUT ${font_characters}
  COMMAND ${BRACKWEN_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR} -o ${bw_generated}/font_characters_gen
          ${PROJECT_SOURCE_DIR}/app/web/font_characters_gen.cpp
          ${PROJECT_SOURCE_DIR}/platform/unicode.cpp -licuuc
  COMMAND ${bw_generated}/font_characters_gen ${font_characters}
  DEPENDS ${PROJECT_SOURCE_DIR}/app/web/font_characters_gen.cpp
          ${PROJECT_SOURCE_DIR}/app/shown_characters.h
          ${PROJECT_SOURCE_DIR}/platform/unit_ranges.h
          ${PROJECT_SOURCE_DIR}/platform/unicode.cpp
  COMMENT "Listing the characters the app can show")
set(site_fonts)
foreach(font DejaVuSans DejaVuSans-Bold)
  set(out ${CMAKE_BINARY_DIR}/fonts/${font}.ttf)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
    COMMAND ${BRACKWEN_HOST_PYTHON} -m fontTools.subset ${font_dir}/${font}.ttf
            --unicodes-file=${font_characters} --output-file=${out} --notdef-outline
            --legacy-kern --drop-tables+=GSUB,GPOS,GDEF,MATH --layout-features=
    DEPENDS ${font_characters} ${font_dir}/${font}.ttf
    COMMENT "Cutting ${font} down to the characters the app can show")
  list(APPEND site_fonts ${out})
endforeach()

# The manifest's icons, drawn from the app's own icon art with the host's libpng.
set(site_icons ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png)
add_custom_command(
  OUTPUT ${site_icons}
  COMMAND ${BRACKWEN_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR} -o ${bw_generated}/app_icon_gen
          ${PROJECT_SOURCE_DIR}/app/web/app_icon_gen.cpp ${PROJECT_SOURCE_DIR}/app/icons.cpp
          ${PROJECT_SOURCE_DIR}/platform/pixel_texture.cpp -lpng
  COMMAND ${bw_generated}/app_icon_gen 192 ${CMAKE_BINARY_DIR}/icon-192.png
          512 ${CMAKE_BINARY_DIR}/icon-512.png
  DEPENDS ${PROJECT_SOURCE_DIR}/app/web/app_icon_gen.cpp ${PROJECT_SOURCE_DIR}/app/icons.cpp
          ${PROJECT_SOURCE_DIR}/app/icons.h ${PROJECT_SOURCE_DIR}/app/theme.h
  COMMENT "Drawing the app's icons")
add_custom_target(web_assets DEPENDS ${site_fonts} ${site_icons})

add_executable(brackwen ${PROJECT_SOURCE_DIR}/app/web/web_main.cpp)
brackwen_warnings(brackwen)
target_link_libraries(brackwen PRIVATE bw_app bw_platform_web)
add_dependencies(brackwen web_assets)
# The page's scripts, run before the program: the shared part first.
set(web_scripts)
foreach(part brackwen_web page_storage page_frames page_keyboard page_files page_history)
  list(APPEND web_scripts ${PROJECT_SOURCE_DIR}/platform/web/${part}.js)
endforeach()
set(pre_js)
foreach(script ${web_scripts})
  list(APPEND pre_js "SHELL:--pre-js ${script}")
endforeach()
target_link_options(brackwen PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall
  ${pre_js}
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts@/fonts")
set_target_properties(brackwen PROPERTIES SUFFIX ".js" LINK_DEPENDS "${web_scripts};${site_fonts}")

# The rest of the site, with the build's name in the page and in the service worker: a name
# made from every file, so that any change is a new build the browser takes at its next start.
add_custom_command(TARGET brackwen POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/platform/web -DSITE=${CMAKE_BINARY_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake
  COMMENT "Writing the page, the manifest and the service worker")
