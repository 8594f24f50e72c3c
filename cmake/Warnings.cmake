# Warnings for every target of the project; third-party headers are included as system headers.
add_library(orvik_warnings INTERFACE)
target_compile_options(orvik_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
