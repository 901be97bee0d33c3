#include "lumidrex/core/MessagePack.h"

#include <gtest/gtest.h>

#include <string>

namespace lumidrex {
namespace {

using nlohmann::json;

// A value of every MessagePack form, inside arrays and maps; its empty array and map lie
// depth + 1 levels deep.
json nested(int depth) {
  json value = json::array({nullptr, true, 7, -7, 200, -200, 70000, -70000, 5000000000LL, -5000000000LL, 0.5,
                            std::string(31, 's'), std::string(200, 'm'), std::string(70000, 'l'),
                            json::binary({1, 2, 3}), json::binary(std::vector<std::uint8_t>(300, 9), 5),
                            json::binary({1}, 1), json::binary({1, 2}, 2), json::binary(std::vector<std::uint8_t>(16, 4), 3),
                            json::array(), json::object()});
  for (int level = 1; level < depth; ++level) {
    value = level % 2 ? json::object({{"k" + std::to_string(level), value}, {"x", std::string(40, 'x')}})
                      : json::array({level, value, json::array()});
  }
  return value;
}

TEST(MessagePack, DecodesEveryFormUpToTheNestingCap) {
  const json value = nested(static_cast<int>(max_msgpack_nesting) - 1);
  const auto bytes = json::to_msgpack(value);
  EXPECT_EQ(decode_msgpack(bytes), value);
  const auto deeper = json::to_msgpack(json::array({value}));
  try {
    decode_msgpack(deeper);
    FAIL();
  } catch (const json::parse_error& e) {
    EXPECT_NE(std::string(e.what()).find("nesting deeper than 64 levels"), std::string::npos) << e.what();
  }
}

TEST(MessagePack, DeepNestingIsRefusedWithoutRecursion) {
  // 200,000 nested one-element arrays, then maps: the recursive decoder would run out of stack.
  std::string arrays(200000, '\x91');
  arrays += '\xc0';
  EXPECT_THROW(decode_msgpack(arrays), json::parse_error);
  std::string maps;
  for (int i = 0; i < 200000; ++i) maps += "\x81\xa1k";
  maps += '\xc0';
  EXPECT_THROW(decode_msgpack(maps), json::parse_error);
  // A huge count with few bytes, and cut or invalid bytes, are the decoder's to report.
  EXPECT_THROW(decode_msgpack(std::string("\xdd\xff\xff\xff\xff\x01", 6)), json::parse_error);
  EXPECT_THROW(decode_msgpack(std::string("\x92\xc1", 2)), json::parse_error);
  EXPECT_THROW(decode_msgpack(std::string("\xc0\xc0", 2)), json::parse_error);  // bytes left over
  EXPECT_EQ(decode_msgpack(std::string("\x80", 1)), json::object());
}

}  // namespace
}  // namespace lumidrex
