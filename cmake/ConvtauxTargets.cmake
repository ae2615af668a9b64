# Settings shared by every target of the project.

if(CONVTAUX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Our own targets build with every warning as an error.  Third-party headers
# (Qt, GoogleTest) come in as system headers and are not affected.
function(convtaux_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# A static library of one area of the project.  Sources are relative to the
# calling folder; the project root is the include root ("converter/...").
function(convtaux_add_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  convtaux_target_defaults(${target})
endfunction()

function(convtaux_add_executable target)
  add_executable(${target} ${ARGN})
  convtaux_target_defaults(${target})
endfunction()
