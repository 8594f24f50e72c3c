# Writes, for each engine interface named in INTERFACES ('|' between names), a class
# <Interface>Stubs that derives from it and answers every method of it and of its bases (IUnknown
# aside) with E_NOTIMPL, so that the test's stand-in of the engine implements only what the
# backend calls. Each event (an add_X and remove_X pair) is a StandInEvent member instead, in
# snake case (add_ContentLoading: content_loading), which the stand-in fires. The methods are read
# from the engine SDK's own header.
#   cmake -DHEADER=<WebView2.h> -DINTERFACES=<a|b> -DOUTPUT=<file> -P EngineInterfaceStubs.cmake
file(READ "${HEADER}" text)
# ';' would split CMake lists: it travels as '@' (which the header's C++ part does not use).
string(REPLACE ";" "@" text "${text}")
string(REPLACE "|" ";" INTERFACES "${INTERFACES}")

set(out "// Generated from the engine SDK's header by EngineInterfaceStubs.cmake.\n#pragma once\n#include <WebView2.h>\n\n")
string(APPEND out "#include \"stand_in_event.hpp\"\n\n")
string(APPEND out "#pragma GCC diagnostic push\n#pragma GCC diagnostic ignored \"-Wnon-virtual-dtor\"\n")
string(APPEND out "#pragma GCC diagnostic ignored \"-Wunused-parameter\"\n\n")
foreach(interface IN LISTS INTERFACES)
  set(methods "")
  set(current "${interface}")
  while(NOT current STREQUAL "IUnknown")
    string(FIND "${text}" "\n    ${current} : public " start)
    if(start EQUAL -1)
      message(FATAL_ERROR "no interface ${current} in ${HEADER}")
    endif()
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "\n    }@" end)
    string(SUBSTRING "${rest}" 0 ${end} block)
    string(REGEX MATCH ": public ([A-Za-z0-9_]+)" base "${block}")
    set(base "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "virtual[^@]*= 0@" declarations "${block}")
    foreach(declaration IN LISTS declarations)
      if(declaration MATCHES "STDMETHODCALLTYPE add_([A-Za-z0-9]+)\\([^A-Z]*([A-Za-z0-9_]+) \\*")
        # An event: a list of handlers by token (stand_in_event.hpp), named in snake case.
        set(event "${CMAKE_MATCH_1}")
        set(handler "${CMAKE_MATCH_2}")
        string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" member "${event}")
        string(TOLOWER "${member}" member)
        string(APPEND methods "    orvik::platform::win32::testing::StandInEvent<${handler}> ${member}@\n")
        string(APPEND methods "    HRESULT STDMETHODCALLTYPE add_${event}(${handler}* handler, "
                              "EventRegistrationToken* token) override { return ${member}.add(handler, token)@ }\n")
        string(APPEND methods "    HRESULT STDMETHODCALLTYPE remove_${event}(EventRegistrationToken token) override "
                              "{ return ${member}.remove(token)@ }\n")
        continue()
      endif()
      if(declaration MATCHES "STDMETHODCALLTYPE remove_[A-Za-z0-9]+\\([^)]*EventRegistrationToken token\\)")
        continue()
      endif()
      string(REGEX REPLACE "= 0@$" "override { return E_NOTIMPL@ }" method "${declaration}")
      string(APPEND methods "    ${method}\n")
    endforeach()
    set(current "${base}")
  endwhile()
  string(APPEND out "class ${interface}Stubs : public ${interface} {\n public:\n${methods}}@\n\n")
endforeach()
string(APPEND out "#pragma GCC diagnostic pop\n")
string(REPLACE "@" ";" out "${out}")
file(WRITE "${OUTPUT}.new" "${out}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
