# The engine (swf/) is held to stricter warnings: no shadowed names, no silent narrowing.
set(QUELMAR_ENGINE_WARNINGS -Wshadow -Wconversion)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang's -Wconversion also counts sign changes, which GCC's leaves out for C++.
  list(APPEND QUELMAR_ENGINE_WARNINGS -Wno-sign-conversion)
endif()

# quelmar_library(NAME [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# A static library made of every .cpp file in the calling folder (not its subfolders). Files are
# found by glob so that adding a source file needs no edit here. Libraries under swf/ build with
# QUELMAR_ENGINE_WARNINGS.
function(quelmar_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder MATCHES "^swf/")
      target_compile_options(${name} PRIVATE ${QUELMAR_ENGINE_WARNINGS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LINKS})
  endif()
endfunction()

# quelmar_test(NAME FOLDER LINKS ...)
# One GoogleTest executable from every .cpp file in tests/FOLDER, registered with CTest.
function(quelmar_test name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
