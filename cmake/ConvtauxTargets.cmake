# Settings shared by every target of the project.

if(CONVTAUX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Debian's hardening flags, as dpkg-buildflags gives them with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all: the release preset (the build the
# package is made from) turns them on; a plain build keeps the compiler's
# defaults.  _FORTIFY_SOURCE needs an optimised build, so a Debug build goes
# without it.
option(CONVTAUX_HARDENING "Build with Debian's hardening flags (fortify, stack protector, PIE, relro, now)" OFF)
if(CONVTAUX_HARDENING)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# Stripping (cmake --install --strip, and CPack for the package) also drops
# the compiler's .comment and .note sections, as Debian's dh_strip does.
if(CMAKE_STRIP)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/strip-for-package.sh.in
                 ${PROJECT_BINARY_DIR}/strip-for-package.sh @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_STRIP ${PROJECT_BINARY_DIR}/strip-for-package.sh)
endif()

# Our own targets build with these warnings on.  Turning them into errors is
# the builder's choice: CMAKE_COMPILE_WARNING_AS_ERROR=ON (the test script sets
# it).  Third-party headers (Qt, GoogleTest) come in as system headers and are
# not affected.
set(CONVTAUX_WARNINGS -Wall -Wextra -Wshadow -Wpedantic)

# GCC 12 at -O3 warns about correct code inlined from libstdc++'s std::string:
# -Wrestrict on a concatenation (GCC bug 105329) and -Wmaybe-uninitialized on
# the copy of a short string (GCC bug 105616).  Only the -O3 builds see them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND CONVTAUX_WARNINGS
       $<$<CONFIG:Release,MinSizeRel>:-Wno-restrict>
       $<$<CONFIG:Release,MinSizeRel>:-Wno-maybe-uninitialized>)
endif()

# A unity build compiles the sources of each library a few at a time in one
# file: the headers they share (Qt's above all) are read once per batch.  It
# shortens a build from scratch (the test script's), not a developer's
# rebuild after an edit, so it is the builder's choice.  Programs and tests
# build file by file: their files reuse names in anonymous namespaces.
option(CONVTAUX_UNITY_BUILD "Build the project's libraries as unity builds" OFF)

function(convtaux_target_defaults target)
  target_compile_options(${target} PRIVATE ${CONVTAUX_WARNINGS})
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# A static library of one area of the project.  Sources are relative to the
# calling folder; the project root is the include root ("converter/...") and
# include/ that of the public headers (<convtaux/...>).  The code is
# position-independent and its symbols hidden unless marked for export
# (<convtaux/export.h>): the public shared libraries are made of these
# objects (cmake/ConvtauxLibraries.cmake).
function(convtaux_add_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include
                             ${CONVTAUX_GENERATED_INCLUDE_DIR})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                        UNITY_BUILD ${CONVTAUX_UNITY_BUILD})
  convtaux_target_defaults(${target})
endfunction()

function(convtaux_add_executable target)
  add_executable(${target} ${ARGN})
  convtaux_target_defaults(${target})
endfunction()
