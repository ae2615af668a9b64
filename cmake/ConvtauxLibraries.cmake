# The public libraries for other programs: libconvtaux-diagnostics (no Qt)
# and libconvtaux-messaging (Qt Core and D-Bus inside), their headers
# (include/convtaux), the CMake package Convtaux and the pkg-config files.
#
#   find_package(Convtaux 2.0 CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE Convtaux::messaging)
#
# Shared by default (BUILD_SHARED_LIBS, ON unless the builder says OFF); the
# project's own programs and tests link the static archives of the same
# objects.  Only what <convtaux/export.h> marks is exported: the objects are
# built with hidden visibility, and the linker's version script
# (cmake/convtaux-exports.map) exports nothing outside namespace convtaux
# and the C functions convtaux_*.

include(CMakePackageConfigHelpers)

# The SONAME's number moves with every break of the libraries' ABI (3: the
# fields of TCTaskList, TCGestMsg and TOBuffer became private); the files
# are named after it (libconvtaux-messaging.so.3.0.0).
set(CONVTAUX_SOVERSION 3)
set(CONVTAUX_LIBRARY_FILE_VERSION ${CONVTAUX_SOVERSION}.${PROJECT_VERSION_MINOR}.0)
set(CONVTAUX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Convtaux)

# Runtime parts of the Debian packages, one per library, and the
# development part (headers, .so links, CMake and pkg-config files).
set(CONVTAUX_DIAGNOSTICS_COMPONENT libconvtaux-diagnostics)
set(CONVTAUX_MESSAGING_COMPONENT libconvtaux-messaging)
set(CONVTAUX_DEV_COMPONENT libconvtaux-dev)

# convtaux_public_library(TARGET EXPORT_NAME COMPONENT): a public library,
# exported as Convtaux::EXPORT_NAME and installed in COMPONENT (its .so link
# and static archive go to the development part).
function(convtaux_public_library target export_name component)
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${export_name}
    VERSION ${CONVTAUX_LIBRARY_FILE_VERSION}
    SOVERSION ${CONVTAUX_SOVERSION}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINKER_LANGUAGE CXX)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${CONVTAUX_GENERATED_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(exports ${PROJECT_SOURCE_DIR}/cmake/convtaux-exports.map)
    target_link_options(${target} PRIVATE LINKER:--no-undefined LINKER:--as-needed
                        LINKER:--version-script=${exports})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports})
  endif()
  add_library(Convtaux::${export_name} ALIAS ${target})
  install(TARGETS ${target} EXPORT ConvtauxTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component}
                  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
                  NAMELINK_COMPONENT ${CONVTAUX_DEV_COMPONENT}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${CONVTAUX_DEV_COMPONENT})
endfunction()

# A shared library takes what it needs of the platform layer from its static
# archive; a static one carries the whole layer with it, once.
if(BUILD_SHARED_LIBS)
  add_library(convtaux-diagnostics $<TARGET_OBJECTS:convtaux_diagnostics>)
  target_link_libraries(convtaux-diagnostics PRIVATE $<BUILD_INTERFACE:convtaux_platform>)
  if(CONVTAUX_WITH_GUI)
    add_library(convtaux-messaging $<TARGET_OBJECTS:convtaux_slot_buffer>
                $<TARGET_OBJECTS:convtaux_messaging> $<TARGET_OBJECTS:convtaux_platform_qt>)
    # The diagnostics library comes first: what it exports (the message
    # handler) is taken from it, not copied out of the platform archive.
    target_link_libraries(convtaux-messaging PUBLIC convtaux-diagnostics
                          PRIVATE $<BUILD_INTERFACE:convtaux_platform> Qt6::Core Qt6::DBus)
  endif()
else()
  add_library(convtaux-diagnostics $<TARGET_OBJECTS:convtaux_diagnostics> $<TARGET_OBJECTS:convtaux_platform>
              $<TARGET_OBJECTS:convtaux_platform_text>)
  if(CONVTAUX_WITH_GUI)
    add_library(convtaux-messaging $<TARGET_OBJECTS:convtaux_slot_buffer>
                $<TARGET_OBJECTS:convtaux_messaging> $<TARGET_OBJECTS:convtaux_platform_qt>)
    target_link_libraries(convtaux-messaging PUBLIC convtaux-diagnostics PRIVATE Qt6::Core Qt6::DBus)
  endif()
endif()
convtaux_public_library(convtaux-diagnostics diagnostics ${CONVTAUX_DIAGNOSTICS_COMPONENT})
# The messaging library needs Qt: a build without the GUI part
# (CONVTAUX_WITH_GUI=OFF) makes the diagnostics library only.
set(convtaux_public_names diagnostics)
if(CONVTAUX_WITH_GUI)
  convtaux_public_library(convtaux-messaging messaging ${CONVTAUX_MESSAGING_COMPONENT})
  list(APPEND convtaux_public_names messaging)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/convtaux DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT ${CONVTAUX_DEV_COMPONENT} FILES_MATCHING PATTERN "*.h")
install(FILES ${CONVTAUX_GENERATED_INCLUDE_DIR}/convtaux/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/convtaux COMPONENT ${CONVTAUX_DEV_COMPONENT})
install(EXPORT ConvtauxTargets NAMESPACE Convtaux:: DESTINATION ${CONVTAUX_CMAKE_DIR}
        COMPONENT ${CONVTAUX_DEV_COMPONENT})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ConvtauxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/ConvtauxConfig.cmake INSTALL_DESTINATION ${CONVTAUX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/ConvtauxConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/ConvtauxConfig.cmake
              ${PROJECT_BINARY_DIR}/package/ConvtauxConfigVersion.cmake
        DESTINATION ${CONVTAUX_CMAKE_DIR} COMPONENT ${CONVTAUX_DEV_COMPONENT})

# pkg-config: the prefix is found from the .pc file's own folder, so an
# installed tree can be moved.  The .pc files lie CONVTAUX_PKGCONFIG_DIR below
# the prefix: one ".." per folder of it ("lib/x86_64-linux-gnu/pkgconfig" ->
# "../../..").
set(CONVTAUX_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
string(REGEX REPLACE "[^/]+" ".." CONVTAUX_PC_TO_PREFIX "${CONVTAUX_PKGCONFIG_DIR}")
# A static libconvtaux-messaging brings its Qt libraries along for
# `pkg-config --static` through Qt's own .pc files.
if(BUILD_SHARED_LIBS)
  set(CONVTAUX_PC_MESSAGING_REQUIRES_PRIVATE "")
  set(CONVTAUX_PC_MESSAGING_PRIVATE "-lQt6DBus -lQt6Core")
else()
  set(CONVTAUX_PC_MESSAGING_REQUIRES_PRIVATE "Qt6DBus Qt6Core")
  set(CONVTAUX_PC_MESSAGING_PRIVATE "-lstdc++")
endif()
foreach(name IN LISTS convtaux_public_names)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/convtaux-${name}.pc.in
                 ${PROJECT_BINARY_DIR}/package/convtaux-${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/convtaux-${name}.pc DESTINATION ${CONVTAUX_PKGCONFIG_DIR}
          COMPONENT ${CONVTAUX_DEV_COMPONENT})
endforeach()
