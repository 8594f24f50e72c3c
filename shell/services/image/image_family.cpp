/*
 * Implements the image family. Pages make images from RGBA byte arrays, which are stored as
 * ImageResource entries in the calling web view's resource table, and they read the bytes or the
 * size back by resource id. from_bytes and from_path refuse every call with fixed texts. Each
 * command decodes its own argument struct, and all of them run on the task runtime.
 */
#include "services/image/image_family.hpp"

#include <array>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include "services/image/image_resource.hpp"
#include "support/try.hpp"

namespace orvik::services::image {

namespace {

using bridge::CommandArguments;
using bridge::CommandFailure;
using bridge::CommandResult;
using bridge::FamilyCall;
using bridge::RunsOn;

struct NewArguments {
  platform::RgbaImage image;
  [[nodiscard]] static Result<NewArguments> decode(const CommandArguments& arguments) {
    // `rgba` must be a JSON array; only a pointer to it is kept, so nothing is copied before the
    // size check.
    auto rgba = ORVIK_TRY(arguments.required("rgba", [](const boost::json::value& value) -> Result<const boost::json::array*> {
      if (!value.is_array()) return json_reading::invalid_type(value, "a sequence");
      return &value.get_array();
    }));
    auto width = ORVIK_TRY(arguments.required("width", json_reading::decode_u32));
    auto height = ORVIK_TRY(arguments.required("height", json_reading::decode_u32));
    // The size is checked before anything is allocated for the pixels.
    ORVIK_TRY(check_image_size(rgba->size(), width, height));
    // Reached only when the element count is exactly width × height × 4, e.g. 16 elements for 2 ×
    // 2 pixels.
    platform::RgbaImage image{.rgba = {}, .width = width, .height = height};
    image.rgba.reserve(rgba->size());
    for (const auto& element : *rgba) {
      // Each element must be a single byte, 0 to 255; the first value that is not, e.g. 256 or -1,
      // fails the call under the `rgba` key.
      auto byte = json_reading::decode_u8(element);
      if (!byte) return Failure{arguments.invalid("rgba", byte.error())};
      image.rgba.push_back(*byte);
    }
    return NewArguments{std::move(image)};
  }
};

struct RidArguments {
  host::ResourceId rid;
  [[nodiscard]] static Result<RidArguments> decode(const CommandArguments& arguments) {
    auto rid = ORVIK_TRY(arguments.required("rid", json_reading::decode_u32));
    return RidArguments{rid};
  }
};

struct AnyArguments {
  // from_bytes and from_path refuse whatever they are given, so their arguments are never read.
  [[nodiscard]] static Result<AnyArguments> decode(const CommandArguments& /*arguments*/) { return AnyArguments{}; }
};

// Refusals are kept apart from runtime failures. They are used for ids that are missing or of the
// wrong type, and for the decoders this program does not offer.
CommandResult refuse(std::string text) { return Failure{CommandFailure::refusal(std::move(text))}; }

Result<std::shared_ptr<ImageResource>> caller_image(const FamilyServices& services, const FamilyCall& call,
                                                    host::ResourceId rid) {
  // Resource ids belong to each web view: the lookup goes only to the caller's own table, and an
  // id that is absent or of another resource type fails with the table's text.
  return services.resources.webview(call.caller.webview_label)->get<ImageResource>(rid);
}

CommandResult make_image(const FamilyServices& services, const NewArguments& args, const FamilyCall& call) {
  auto table = services.resources.webview(call.caller.webview_label);
  // The decoded image is moved into a shared resource, and the reply is its new id as a bare
  // number.
  const host::ResourceId rid = table->insert(std::make_shared<ImageResource>(args.image));
  return bridge::json_result(std::to_string(rid));
}

CommandResult rgba(const FamilyServices& services, const RidArguments& args, const FamilyCall& call) {
  auto image = caller_image(services, call, args.rid);
  if (!image) return refuse(std::move(image).error());
  boost::json::array bytes;
  bytes.reserve((*image)->pixels().rgba.size());
  // The reply is the bytes as a JSON array of numbers, e.g. [255,0,0,255] for one pixel.
  for (std::uint8_t byte : (*image)->pixels().rgba) bytes.emplace_back(byte);
  return bridge::json_result(boost::json::serialize(bytes));
}

CommandResult size(const FamilyServices& services, const RidArguments& args, const FamilyCall& call) {
  auto image = caller_image(services, call, args.rid);
  if (!image) return refuse(std::move(image).error());
  const auto& pixels = (*image)->pixels();
  // Builds the object by hand, e.g. {"width":2,"height":1} for a 2 × 1 image.
  return bridge::json_result(R"({"width":)" + std::to_string(pixels.width) + R"(,"height":)" +
                             std::to_string(pixels.height) + "}");
}

CommandResult from_bytes(const FamilyServices&, const AnyArguments&, const FamilyCall&) {
  return refuse(from_bytes_unavailable);
}

CommandResult from_path(const FamilyServices&, const AnyArguments&, const FamilyCall&) {
  return refuse(from_path_unavailable);
}

// The command names as the page calls them; `new` is served by make_image.
constexpr std::array table = {
    bridge::command<&make_image>("new", RunsOn::task_runtime),
    bridge::command<&from_bytes>("from_bytes", RunsOn::task_runtime),
    bridge::command<&from_path>("from_path", RunsOn::task_runtime),
    bridge::command<&rgba>("rgba", RunsOn::task_runtime),
    bridge::command<&size>("size", RunsOn::task_runtime),
};

}  // namespace

std::span<const bridge::CommandSpec<FamilyServices>> commands() { return table; }

const FamilyDefinition& family() {
  static const FamilyDefinition definition = table_family("image", commands());
  return definition;
}

}  // namespace orvik::services::image
