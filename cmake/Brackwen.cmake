# Helpers shared by every target of the project.

# Warnings stop the build only where asked for (CI and developers): a user's newer or older
# compiler with a new warning must still build.
function(brackwen_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(BRACKWEN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12's optimiser takes `"text" + std::string` for an overlapping memcpy (GCC bug 105329)
    # at -O2 and above; the warning stays visible, but it does not fail the build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()

# A static library from the .cpp files of the given folders, leaving out tests and main.cpp.
function(brackwen_library name)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "_tests\\.cpp$")
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  brackwen_warnings(${name})
endfunction()

# One GoogleTest executable per folder, from the *_tests.cpp files that sit beside the code.
function(brackwen_add_tests dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*_tests.cpp)
  if(NOT found)
    return()
  endif()
  string(REPLACE "/" "_" name "${dir}")
  set(target ${name}_tests)
  add_executable(${target} ${found})
  brackwen_warnings(${target})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
