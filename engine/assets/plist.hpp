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

// Parses the root <dict>. False with `error` set when malformed.
bool parsePlist(const std::string& xml, PlistDict& out, std::string& error);

}  // namespace engine
