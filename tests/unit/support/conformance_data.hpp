#pragma once
// Loading the third-party conformance data (JSON) that the support tests check against.

#include <fstream>
#include <sstream>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace orvik::test {

inline boost::json::value load_conformance_json(const std::string& relative_path) {
  const std::string path = std::string(ORVIK_CONFORMANCE_DIR) + "/" + relative_path;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return nullptr;
  }
  std::stringstream contents;
  contents << file.rdbuf();
  return boost::json::parse(contents.str());
}

}  // namespace orvik::test
