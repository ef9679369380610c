#pragma once
// A small reader for XML property lists (dict, array, string, real, integer,
// true/false), with pugixml.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct PlistValue;
using PlistDict = std::map<std::string, PlistValue>;
using PlistArray = std::vector<PlistValue>;

struct PlistValue {
    std::variant<std::monostate, std::string, double, bool, std::shared_ptr<PlistDict>,
                 std::shared_ptr<PlistArray>>
        v;
    bool isNumber() const { return std::holds_alternative<double>(v); }
    double number(double fallback = 0.0) const;
    std::string string(const std::string& fallback = "") const;
    const PlistDict* dict() const;
    const PlistArray* array() const;
};

// Deepest nesting of dicts and arrays read, and the largest text: a hostile
// file must not run the reader out of stack or memory.
constexpr int kMaxPlistDepth = 32;
constexpr size_t kMaxPlistBytes = size_t(1) << 20;

// Parses the root <dict>. False with `error` set when malformed, nested deeper
// than kMaxPlistDepth or longer than kMaxPlistBytes.
bool parsePlist(const std::string& xml, PlistDict& out, std::string& error);

}  // namespace engine
