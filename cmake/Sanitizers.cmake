# Sanitizer builds: ORVIK_SANITIZER=address (AddressSanitizer with LeakSanitizer and
# UndefinedBehaviorSanitizer) or thread (ThreadSanitizer) instruments every target of the build.
# CI runs the shell tier under both (scripts/test-sanitizers.sh).
set(ORVIK_SANITIZER "" CACHE STRING "Sanitizer to build with: empty, address or thread")
set_property(CACHE ORVIK_SANITIZER PROPERTY STRINGS "" address thread)

if(ORVIK_SANITIZER STREQUAL "address")
  set(orvik_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(ORVIK_SANITIZER STREQUAL "thread")
  set(orvik_sanitizer_flags -fsanitize=thread)
elseif(NOT ORVIK_SANITIZER STREQUAL "")
  message(FATAL_ERROR "ORVIK_SANITIZER must be empty, address or thread, not '${ORVIK_SANITIZER}'")
endif()
if(orvik_sanitizer_flags)
  add_compile_options(${orvik_sanitizer_flags} -fno-omit-frame-pointer)
  add_link_options(${orvik_sanitizer_flags})
endif()

# Thread-affinity checks (UI-only code on the UI thread) stay on in every build unless turned
# off: they cost one comparison and find what a release build would otherwise hide.
option(ORVIK_THREAD_CHECKS "Check the thread affinity of UI-only operations in every build" ON)
if(ORVIK_THREAD_CHECKS)
  add_compile_definitions(ORVIK_THREAD_CHECKS=1)
endif()
