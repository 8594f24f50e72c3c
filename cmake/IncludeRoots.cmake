# Include roots: each library of shell/ sees its own headers and those of what it links, and
# nothing else, so that a layer cannot include what it must not.
#
#   orvik_include_root(<target> [HEADERS <header>...])
#
# makes for <target> a folder in the build tree that holds links to the headers of the folder
# whose CMakeLists.txt makes <target> (only the given HEADERS of it, when listed), under that
# folder's path below shell/ — so sources keep including "bridge/event_bus.hpp" or
# "platform/headless/headless_backend.hpp" — and gives <target> that folder as a PUBLIC include
# directory (INTERFACE for an interface library). Linking then propagates exactly the roots of the
# dependency closure. Subfolders are not included: a subfolder that is a library of its own calls
# the function itself. A header added to a folder is picked up by the next build.
function(orvik_include_root target)
  cmake_parse_arguments(ROOT "" "" "HEADERS" ${ARGN})
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/shell" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(folder MATCHES "^\\.\\.")
    message(FATAL_ERROR "orvik_include_root(${target}) is called outside shell/")
  endif()
  if(ROOT_HEADERS)
    list(TRANSFORM ROOT_HEADERS PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE headers)
  else()
    file(GLOB headers CONFIGURE_DEPENDS LIST_DIRECTORIES false
      "${CMAKE_CURRENT_SOURCE_DIR}/*.hpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  endif()

  set(root "${PROJECT_BINARY_DIR}/include_roots/${target}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}/${folder}")
  foreach(header IN LISTS headers)
    if(NOT EXISTS "${header}")
      message(FATAL_ERROR "orvik_include_root(${target}): no header ${header}")
    endif()
    get_filename_component(name "${header}" NAME)
    file(CREATE_LINK "${header}" "${root}/${folder}/${name}" SYMBOLIC)
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
