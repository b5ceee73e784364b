# One static library per folder: every .cpp of the folder, the folder itself as public include root.
function(kelmcom_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest program per folder of tests/: every .cpp in it. WIDGETS gives it an application
# object on the offscreen platform, EVENTLOOP a core application without widgets, instead of the
# plain test main. REAL_TIME names the tests (Suite.Name) whose subject is the line timing: they run
# alone (RUN_SERIAL) and carry the label real-time.
function(kelmcom_test name)
  cmake_parse_arguments(ARG "WIDGETS;EVENTLOOP" "" "DEPS;DEFINES;REAL_TIME" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(ARG_WIDGETS OR ARG_EVENTLOOP)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
    if(ARG_WIDGETS)
      target_compile_definitions(${name} PRIVATE KELMCOM_TEST_WIDGETS)
    endif()
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  list(JOIN ARG_REAL_TIME ":" realTime)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${realTime}"
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  if(ARG_REAL_TIME)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${realTime}"
      PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE LABELS real-time
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  endif()
endfunction()
