/*
 * Turns short JSON texts into camera::References and its vendor, model and format elements, and
 * compares the results with hand-built values. Absent keys and inputs that are not objects fall
 * back to defaults, while a key that is present with the wrong type raises nlohmann's type_error.
 * Elements are also written back to JSON; the reference lists are only read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lumidrex/catalogue/camera/References.h"

namespace lumidrex {
namespace {

using nlohmann::json;

TEST(CameraReferences, ReadsListsInArrayOrder) {
  const json input = json::parse(R"({
    "camera_vendors": [{"id": "v1", "name": "Alpha", "caption": "A", "description": "d"}, {"id": "v2"}],
    "camera_models": [{"id": "m1", "vendor_id": "v1", "formats": ["f1", "f2"], "name": "M"}],
    "camera_formats": [{"id": "f1", "revision": 4, "types": ["log", "raw"], "vendor_id": "v1"}, {"id": "f2"}],
    "other": 1
  })");
  // The key "other" has no counterpart in References and must not make the conversion fail.
  const auto references = input.get<camera::References>();
  ASSERT_EQ(references.vendors.size(), 2u);
  EXPECT_EQ(references.vendors[0], (camera::Vendor{"v1", "Alpha", "A", "d"}));
  EXPECT_EQ(references.vendors[1].id, "v2");
  ASSERT_EQ(references.models.size(), 1u);
  EXPECT_EQ(references.models[0].formats, (std::vector<std::string>{"f1", "f2"}));
  EXPECT_EQ(references.models[0].vendor_id, "v1");
  ASSERT_EQ(references.formats.size(), 2u);
  EXPECT_EQ(references.formats[0].revision, 4);
  EXPECT_EQ(references.formats[0].types, (std::vector<std::string>{"log", "raw"}));
  EXPECT_EQ(references.formats[1].revision, 1);  // default when absent
}

TEST(CameraReferences, MissingListsAndNonObjectsGiveEmptyLists) {
  EXPECT_EQ(json::object().get<camera::References>(), camera::References{});
  EXPECT_EQ(json("x").get<camera::References>(), camera::References{});
  // A bare number is not taken as an object, so the expected 1 is the default revision, the same
  // one format f2 gets above.
  EXPECT_EQ(json(1).get<camera::Format>().revision, 1);
}

TEST(CameraReferences, WrongTypesFail) {
  // Each text breaks one type: an object for a list, a string for a list, a number among strings,
  // null for a string, a string for a number. Null therefore counts as a wrong type, not as an
  // absent key.
  for (const char* text : {R"({"camera_models": {"id": "m"}})", R"({"camera_formats": [{"types": "log"}]})",
                           R"({"camera_models": [{"formats": [1]}]})", R"({"camera_vendors": [{"id": null}]})",
                           R"({"camera_formats": [{"revision": "2"}]})"}) {
    EXPECT_THROW(json::parse(text).get<camera::References>(), json::type_error) << text;
  }
}

TEST(CameraReferences, ElementRoundTrips) {
  const camera::Vendor vendor{"v", "n", "c", "d"};
  const camera::Model model{"m", "n", "c", "d", {"f1", "f2"}, "v"};
  const camera::Format format{"f", -2, "v", {"t1"}, "n", "d"};
  EXPECT_EQ(json(vendor).get<camera::Vendor>(), vendor);
  EXPECT_EQ(json(model).get<camera::Model>(), model);
  EXPECT_EQ(json(format).get<camera::Format>(), format);
  // nlohmann's default object type sorts its keys, so the dump is alphabetical whatever order the
  // fields are written in.
  EXPECT_EQ(json(format).dump(), R"({"description":"d","id":"f","name":"n","revision":-2,"types":["t1"],"vendor_id":"v"})");

  const json lists = {{"camera_vendors", {vendor}}, {"camera_models", {model}}, {"camera_formats", {format}}};
  const camera::References references{{vendor}, {model}, {format}};
  EXPECT_EQ(lists.get<camera::References>(), references);
}

}  // namespace
}  // namespace lumidrex
