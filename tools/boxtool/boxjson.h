#pragma once

#include "store/boxkey.h"
#include "store/value.h"

#include <nlohmann/json.hpp>

class RecordRegistry;

// The tool's JSON form of keys and stored values:
//   null, true/false, "text", [list...], {"$int": n}, {"$real": x}, {"$map": [[K, V], ...]},
//   {"$date_ms": n, "utc": b}, {"$type": id, "fields": {"0": V, ...}}.
// Reals that JSON cannot hold are written {"$real": "NaN"}, "Infinity" or "-Infinity".
namespace boxjson {

using Json = nlohmann::ordered_json;

Json fromKey(const BoxKey &key);
Json fromValue(const Value &value);

// Both throw AppError with a one-line reason for anything outside the form above. Records are
// built through the adapters of `registry`, so an unknown type or a missing required field is
// refused here, before any file is touched.
BoxKey toKey(const Json &json);
Value toValue(const Json &json, const RecordRegistry &registry);

} // namespace boxjson
