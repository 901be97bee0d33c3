#pragma once
// Readers of the profile server's replies. Each takes outside bytes or values and either
// gives a value, an Error, or throws a nlohmann::json exception; nothing else can happen, so
// a fuzz target is one call inside a try block.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lumidrex/core/Error.h"

namespace lumidrex::network {

using json = nlohmann::json;

// Deepest nesting of arrays and objects taken in a reply body.
inline constexpr std::size_t max_reply_nesting = 64;

// The whole reply body as JSON, whatever the HTTP status; throws json::parse_error for a
// body that is not JSON (empty, or an HTML page) or that nests deeper than max_reply_nesting.
json parse_reply_body(const std::string& body);

// "result" (any value, null included) when the reply has it; else an Error from "error"
// (its integer "code", 500 when absent, and its "message" text); else own_error. A reply that
// is not an object has neither member. A failed exchange is passed on unchanged. Throws
// json::type_error / out_of_range for a "code" that is not a number (or one outside the int
// range; a fraction is cut) or a missing or non-text "message".
expected<json> read_reply(const expected<json>& reply, const Error& own_error);

// Each top-level element of the result (array elements, object member values, a scalar
// itself) that is an object with "url" gets query appended to that address, after "&" when
// it already has a query, else after "?". Throws json::type_error for a "url" that is not
// text.
json complete_download_addresses(json result, const std::string& query);

// One record per element of a list result, in reply order, read with the record's from_json.
template <class T>
std::vector<T> read_records(const json& result) {
  std::vector<T> records;
  for (const auto& element : result) {
    T record;
    from_json(element, record);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace lumidrex::network
