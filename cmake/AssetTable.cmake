# The asset table of a client: the front-end folder compressed into a generated source.
#
#   orvik_generate_asset_table(OUTPUT <file.cpp> FRONTEND_DIR <dir> LIVE_URL <url>)
#
# The shipped pages hold the product's live address (ORVIK_PRODUCT_LIVE_URL) verbatim; the
# generator writes LIVE_URL over it before hashing and compressing, so a test build's loading
# page forwards to the test server and its policy hash follows.

function(orvik_generate_asset_table)
  cmake_parse_arguments(TABLE "" "OUTPUT;FRONTEND_DIR;LIVE_URL" "" ${ARGN})
  # The front-end folder is user-supplied data, not code: its files are globbed (and the glob
  # re-checked at every build) so that adding, removing or changing one re-runs the generator.
  file(GLOB_RECURSE frontend_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${TABLE_FRONTEND_DIR}/*")
  # The generator's settings, rewritten only when they change: a new address or folder re-runs
  # it under every CMake generator, not only those that track command lines.
  set(settings "${TABLE_OUTPUT}.settings")
  file(CONFIGURE OUTPUT "${settings}"
    CONTENT "frontend=${TABLE_FRONTEND_DIR}\npage address=${ORVIK_PRODUCT_LIVE_URL}\nlive address=${TABLE_LIVE_URL}\n")
  add_custom_command(
    OUTPUT "${TABLE_OUTPUT}"
    COMMAND orvik_asset_table_generator
      --frontend "${TABLE_FRONTEND_DIR}"
      --output "${TABLE_OUTPUT}"
      --replace "${ORVIK_PRODUCT_LIVE_URL}" "${TABLE_LIVE_URL}"
    DEPENDS orvik_asset_table_generator ${frontend_files} "${settings}"
    COMMENT "Compressing ${TABLE_FRONTEND_DIR} into the asset table"
    VERBATIM)
endfunction()
