#include "services/image/image_family.hpp"

#include <array>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include "services/image/image_resource.hpp"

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
    auto rgba = arguments.required("rgba", [](const boost::json::value& value) -> Result<const boost::json::array*> {
      if (!value.is_array()) return Failure{bridge::invalid_type_message(value, "a sequence")};
      return &value.get_array();
    });
    if (!rgba) return Failure{std::move(rgba).error()};
    auto width = arguments.required("width", bridge::decode_u32);
    if (!width) return Failure{std::move(width).error()};
    auto height = arguments.required("height", bridge::decode_u32);
    if (!height) return Failure{std::move(height).error()};
    // The size is checked before anything is allocated for the pixels.
    if (auto size = check_image_size((*rgba)->size(), *width, *height); !size) return Failure{size.error()};
    platform::RgbaImage image{.rgba = {}, .width = *width, .height = *height};
    image.rgba.reserve((*rgba)->size());
    for (const auto& element : **rgba) {
      auto byte = bridge::decode_u8(element);
      if (!byte) return Failure{arguments.invalid("rgba", byte.error())};
      image.rgba.push_back(*byte);
    }
    return NewArguments{std::move(image)};
  }
};

struct RidArguments {
  host::ResourceId rid;
  [[nodiscard]] static Result<RidArguments> decode(const CommandArguments& arguments) {
    auto rid = arguments.required("rid", bridge::decode_u32);
    if (!rid) return Failure{std::move(rid).error()};
    return RidArguments{*rid};
  }
};

struct AnyArguments {
  [[nodiscard]] static Result<AnyArguments> decode(const CommandArguments& /*arguments*/) { return AnyArguments{}; }
};

CommandResult refuse(std::string text) { return Failure{CommandFailure::refusal(std::move(text))}; }

Result<std::shared_ptr<ImageResource>> caller_image(const FamilyServices& services, const FamilyCall& call,
                                                    host::ResourceId rid) {
  return services.resources.webview(call.caller.webview_label)->get<ImageResource>(rid);
}

CommandResult make_image(const FamilyServices& services, const NewArguments& args, const FamilyCall& call) {
  auto table = services.resources.webview(call.caller.webview_label);
  const host::ResourceId rid = table->insert(std::make_shared<ImageResource>(args.image));
  return bridge::json_result(std::to_string(rid));
}

CommandResult rgba(const FamilyServices& services, const RidArguments& args, const FamilyCall& call) {
  auto image = caller_image(services, call, args.rid);
  if (!image) return refuse(std::move(image).error());
  boost::json::array bytes;
  bytes.reserve((*image)->pixels().rgba.size());
  for (std::uint8_t byte : (*image)->pixels().rgba) bytes.emplace_back(byte);
  return bridge::json_result(boost::json::serialize(bytes));
}

CommandResult size(const FamilyServices& services, const RidArguments& args, const FamilyCall& call) {
  auto image = caller_image(services, call, args.rid);
  if (!image) return refuse(std::move(image).error());
  const auto& pixels = (*image)->pixels();
  return bridge::json_result(R"({"width":)" + std::to_string(pixels.width) + R"(,"height":)" +
                             std::to_string(pixels.height) + "}");
}

CommandResult from_bytes(const FamilyServices&, const AnyArguments&, const FamilyCall&) {
  return refuse(from_bytes_unavailable);
}

CommandResult from_path(const FamilyServices&, const AnyArguments&, const FamilyCall&) {
  return refuse(from_path_unavailable);
}

constexpr std::array table = {
    bridge::command<&make_image>("new", RunsOn::task_runtime),
    bridge::command<&from_bytes>("from_bytes", RunsOn::task_runtime),
    bridge::command<&from_path>("from_path", RunsOn::task_runtime),
    bridge::command<&rgba>("rgba", RunsOn::task_runtime),
    bridge::command<&size>("size", RunsOn::task_runtime),
};

std::vector<std::string_view> names() { return bridge::command_names(commands()); }

Result<FamilyPtr> make(const FamilyServices& services) {
  return bridge::make_table_family("image", std::nullopt, commands(), services, services.runners());
}

}  // namespace

std::span<const bridge::CommandSpec<FamilyServices>> commands() { return table; }

const FamilyDefinition& family() {
  static const FamilyDefinition definition{.name = "image", .commands = &names, .make = &make};
  return definition;
}

}  // namespace orvik::services::image
