# Helpers that keep each folder's CMakeLists.txt down to its name and its dependencies.

# Adds every direct child folder of DIR that has its own CMakeLists.txt. A folder that only groups
# others (no target of its own) calls this with "." in its CMakeLists.txt; the target helpers below
# do it themselves, so nested folders can be targets of their own.
function(ludo_add_subdirs dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${child})
      if(rel MATCHES "^assets/")
        # Keep CMake's working files out of the packaged assets folder, which is <build>/assets.
        add_subdirectory(${child} ${PROJECT_BINARY_DIR}/assets-build/${rel})
      else()
        add_subdirectory(${child})
      endif()
    endif()
  endforeach()
endfunction()

# Collects the .cpp files under the current folder, leaving out folders that are targets of their own.
function(ludo_collect_sources out)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(cm IN LISTS nested)
    get_filename_component(sub ${cm} DIRECTORY)
    list(FILTER all EXCLUDE REGEX "^${sub}/")
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# ludo_library(name [DEPS targets...]): one static library from the folder's sources.
function(ludo_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  ludo_collect_sources(srcs)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  ludo_add_subdirs(.)
endfunction()

# ludo_test(name [DEPS targets...] [LOCK resource]): one GoogleTest program from the folder's sources,
# run by ctest. LOCK names something the tests hold while they run (a fixed port), so `ctest -j` never
# runs two programs with the same LOCK at once.
function(ludo_test name)
  cmake_parse_arguments(A "" "LOCK" "DEPS" ${ARGN})
  ludo_collect_sources(srcs)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    LUDO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" LUDO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(A_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${A_LOCK})
  endif()
  ludo_add_subdirs(.)
endfunction()

# ludo_fuzzer(name [DEPS targets...]): one libFuzzer program from the folder's sources. scripts/test.sh runs
# every program in <build>/fuzzers for a bounded time, seeded from the folder's corpus/ when there is one.
function(ludo_fuzzer name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  ludo_collect_sources(srcs)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
    file(WRITE ${PROJECT_BINARY_DIR}/fuzzers/${name}.corpus "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
  endif()
  ludo_add_subdirs(.)
endfunction()

# ludo_package_files(target SUBDIR files...): copies the files into <build>/assets/SUBDIR at build time
# (again whenever one changes), as a custom target that `ludo_assets` depends on.
function(ludo_package_files target subdir)
  set(outputs "")
  foreach(src IN LISTS ARGN)
    get_filename_component(name ${src} NAME)
    set(dst ${LUDO_ASSETS_OUT}/${subdir}/${name})
    add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst} DEPENDS ${src} VERBATIM)
    list(APPEND outputs ${dst})
  endforeach()
  add_custom_target(${target} DEPENDS ${outputs})
  add_dependencies(ludo_assets ${target})
endfunction()
