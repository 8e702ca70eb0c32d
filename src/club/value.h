#pragma once
// A generic value tree: the saved career's shape at the file boundary. Null, boolean,
// 64-bit integer, real, text, array and dictionary (keys are integers or texts). An
// integer and a real are different values: 1 and 1.0 never compare equal.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarvo {

struct Value;
using Array = std::vector<Value>;
using DictKey = std::variant<int64_t, std::string>;
using Dict = std::map<DictKey, Value>;

struct Value {
    std::variant<std::monostate, bool, int64_t, double, std::string, Array, Dict> data;

    Value() = default;
    Value(bool b) : data(b) {}
    Value(int i) : data(static_cast<int64_t>(i)) {}
    Value(int64_t i) : data(i) {}
    Value(double d) : data(d) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(std::string_view s) : data(std::string(s)) {}
    Value(Array a) : data(std::move(a)) {}
    Value(Dict d) : data(std::move(d)) {}

    bool is_null() const { return std::holds_alternative<std::monostate>(data); }
    bool is_bool() const { return std::holds_alternative<bool>(data); }
    bool is_int() const { return std::holds_alternative<int64_t>(data); }
    bool is_real() const { return std::holds_alternative<double>(data); }
    bool is_text() const { return std::holds_alternative<std::string>(data); }
    bool is_array() const { return std::holds_alternative<Array>(data); }
    bool is_dict() const { return std::holds_alternative<Dict>(data); }

    // Typed access; only valid when the matching is_* holds.
    bool as_bool() const { return std::get<bool>(data); }
    int64_t as_int() const { return std::get<int64_t>(data); }
    double as_real() const { return std::get<double>(data); }
    const std::string& as_text() const { return std::get<std::string>(data); }
    const Array& as_array() const { return std::get<Array>(data); }
    Array& as_array() { return std::get<Array>(data); }
    const Dict& as_dict() const { return std::get<Dict>(data); }
    Dict& as_dict() { return std::get<Dict>(data); }

    // The member under a key of a dictionary, or nullptr (also when this is no dictionary).
    const Value* find(const DictKey& key) const;

    bool operator==(const Value& other) const { return data == other.data; }
};

}  // namespace zarvo
