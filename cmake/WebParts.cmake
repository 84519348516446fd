# The parts of the browser build that need no browser, built with the desktop build so that their
# tests run beside the others: the Unicode lookup made from ICU, and the browser's file services.
set(bw_generated ${CMAKE_BINARY_DIR}/generated)
add_executable(letter_table_gen ${PROJECT_SOURCE_DIR}/platform/web/letter_table_gen.cpp)
target_link_libraries(letter_table_gen PRIVATE bw_platform)
brackwen_warnings(letter_table_gen)
add_custom_command(
  OUTPUT ${bw_generated}/platform/web/letter_or_number_table.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bw_generated}/platform/web
  COMMAND letter_table_gen ${bw_generated}/platform/web/letter_or_number_table.h
  DEPENDS letter_table_gen
  COMMENT "Listing ICU's letters and numbers")

add_library(bw_web_parts STATIC
  ${PROJECT_SOURCE_DIR}/platform/web/portable_unicode.cpp
  ${PROJECT_SOURCE_DIR}/platform/web/browser_file_system.cpp
  ${PROJECT_SOURCE_DIR}/platform/web/picked_files.cpp
  ${bw_generated}/platform/web/letter_or_number_table.h)
target_include_directories(bw_web_parts PUBLIC ${PROJECT_SOURCE_DIR} ${bw_generated})
target_link_libraries(bw_web_parts PUBLIC bw_platform)
brackwen_warnings(bw_web_parts)
target_link_libraries(platform_tests PRIVATE bw_web_parts)
