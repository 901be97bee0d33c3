#pragma once
// The data column: a record's JSON form as MessagePack, read back strictly (exactly one value,
// nested no deeper than the decoder's cap).

#include <nlohmann/json.hpp>

#include "db/Table.h"
#include "lumidrex/core/MessagePack.h"

namespace lumidrex::platform::db {

template <class Record>
Blob to_data(const Record& record) {
  return nlohmann::json::to_msgpack(nlohmann::json(record));
}

template <class Record>
Record from_data(const Blob& data) {
  return decode_msgpack(data).template get<Record>();
}

}  // namespace lumidrex::platform::db
