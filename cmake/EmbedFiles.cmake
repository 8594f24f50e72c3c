# Embeds files into a generated C++ source as byte-exact string literals.
#
#   orvik_embed_files(TARGET <target> SYMBOL <qualified function name> HEADER <include>
#                     FILES <file>...)
#
# adds to <target> a generated source defining
#   std::span<const orvik::EmbeddedFile> <SYMBOL>()
# in file order; <HEADER> is included first and must declare that function.
function(orvik_embed_files)
  cmake_parse_arguments(EMBED "" "TARGET;SYMBOL;HEADER" "FILES" ${ARGN})
  string(REPLACE "::" "_" stem "${EMBED_SYMBOL}")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${stem}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${output}" "-DSYMBOL=${EMBED_SYMBOL}"
            "-DHEADER=${EMBED_HEADER}" "-DFILES=${EMBED_FILES}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake"
    DEPENDS ${EMBED_FILES} "${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake"
    COMMENT "Embedding ${EMBED_SYMBOL}"
    VERBATIM)
  target_sources(${EMBED_TARGET} PRIVATE "${output}")
endfunction()

# Embeds one file as a named constant:
#
#   orvik_embed_text(TARGET <target> SYMBOL <qualified constant name> HEADER <include> FILE <file>)
#
# adds to <target> a generated source defining
#   const std::string_view <SYMBOL>
# with the file's bytes; <HEADER> is included first and must declare it `extern`.
function(orvik_embed_text)
  cmake_parse_arguments(EMBED "" "TARGET;SYMBOL;HEADER;FILE" "" ${ARGN})
  string(REPLACE "::" "_" stem "${EMBED_SYMBOL}")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${stem}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${output}" "-DSYMBOL=${EMBED_SYMBOL}"
            "-DHEADER=${EMBED_HEADER}" "-DFILE=${EMBED_FILE}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedTextScript.cmake"
    DEPENDS "${EMBED_FILE}" "${PROJECT_SOURCE_DIR}/cmake/EmbedTextScript.cmake"
    COMMENT "Embedding ${EMBED_SYMBOL}"
    VERBATIM)
  target_sources(${EMBED_TARGET} PRIVATE "${output}")
endfunction()
