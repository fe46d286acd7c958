# The tiers, each linking only those below it:
#   core      velbrin_core: no Qt at all; every folder adds its plain-value units to it
#             (velbrin_core_sources), so it builds without Qt and its tests link only it.
#   services  Qt Core, no Widgets (velbrin_services, velbrin_console).
#   widgets   the windows, dialogs and the skin engine.
# Each folder's CMakeLists.txt names its files and says the tier of each library; the top
# level checks the links of each tier.

# The source tree's root, also when another project (fuzz/) includes this file.
get_filename_component(VELBRIN_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# velbrin_core(): the core library, built in every configuration, its files still to come.
function(velbrin_core)
  add_library(velbrin_core STATIC)
  target_include_directories(velbrin_core PUBLIC "${VELBRIN_ROOT}")
  # Its code includes no Qt header; without moc it needs no Qt at build time either.
  set_target_properties(velbrin_core PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# velbrin_core_sources(FILES...): files of the current folder that belong to velbrin_core.
function(velbrin_core_sources)
  target_sources(velbrin_core PRIVATE ${ARGN})
endfunction()

# velbrin_library(NAME TIER services|widgets SOURCES files... LIBS libs...): a static library
# of the named files of the current folder, in the given tier; nothing when the build has
# no Qt.
function(velbrin_library name)
  if(NOT VELBRIN_WITH_QT)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIER" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIER MATCHES "^(services|widgets)$")
    message(FATAL_ERROR "${name}: TIER must be services or widgets")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${VELBRIN_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  set_property(GLOBAL APPEND PROPERTY VELBRIN_TIER_${ARG_TIER} ${name})
endfunction()

# velbrin_links_of(TARGET OUT): every library TARGET links, directly or through others.
function(velbrin_links_of target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link ${links})
      # A static library's private links show as $<LINK_ONLY:name>; follow the name.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link IN_LIST seen)
        list(APPEND seen "${link}")
        list(APPEND pending "${link}")
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# velbrin_forbid_links(FORBIDDEN_REGEX TARGETS...): stops the configuration when one of the
# targets links a library whose name matches, so a layer cannot quietly take on Qt.
function(velbrin_forbid_links pattern)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      continue()
    endif()
    velbrin_links_of(${target} links)
    foreach(link ${links})
      if(link MATCHES "${pattern}")
        message(FATAL_ERROR "${target} links ${link}; its layer must not link ${pattern}")
      endif()
    endforeach()
  endforeach()
endfunction()

# velbrin_test(NAME [QT|CORE] SOURCES... LIBS... [TIMEOUT s]): one GoogleTest executable
# registered with CTest. QT tests run with a QApplication on the offscreen platform; CORE
# tests link velbrin_core and nothing of Qt, which the top level checks.
function(velbrin_test name)
  cmake_parse_arguments(ARG "QT;CORE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE velbrin_testsupport_qt ${ARG_LIBS})
  elseif(ARG_CORE)
    target_link_libraries(${name} PRIVATE velbrin_testsupport GTest::gtest_main velbrin_core
                                          ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    set_property(GLOBAL APPEND PROPERTY VELBRIN_CORE_TESTS ${name})
  else()
    target_link_libraries(${name} PRIVATE velbrin_testsupport GTest::gtest_main ${ARG_LIBS})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# velbrin_data(TARGET SUBFOLDER FILES...): copies the named files of the current folder byte
# for byte into SUBFOLDER of the program folder, built and installed.
function(velbrin_data target subfolder)
  set(outputs)
  foreach(n ${ARGN})
    set(f "${CMAKE_CURRENT_SOURCE_DIR}/${n}")
    set(out "${VELBRIN_PROGRAM_DIR}/${subfolder}/${n}")
    add_custom_command(OUTPUT "${out}" COMMAND ${CMAKE_COMMAND} -E copy "${f}" "${out}" DEPENDS "${f}")
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  install(FILES ${outputs} DESTINATION "${VELBRIN_INSTALL_PROGRAMDIR}/${subfolder}")
endfunction()
