/*
 * Reads a property list in two stages: pugixml builds a tree from the text, then parseDict and
 * parseValue call each other down that tree and copy it into PlistValue objects. The result keeps
 * nothing of the XML document, which is gone when parsePlist returns. The first error stops the
 * walk, and each dict it passes on the way out puts its key in front of the message.
 */
#include "engine/assets/plist.hpp"

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

namespace engine {

// The accessors convert nothing: a number written as <string>12</string>, or a <true/>, gives the
// fallback here.
double PlistValue::number(double fallback) const {
    if (auto* d = std::get_if<double>(&v)) return *d;
    return fallback;
}

std::string PlistValue::string(const std::string& fallback) const {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return fallback;
}

// The pointer is borrowed from the shared_ptr in this value, and copies of the value share the
// same dict.
const PlistDict* PlistValue::dict() const {
    if (auto* d = std::get_if<std::shared_ptr<PlistDict>>(&v)) return d->get();
    return nullptr;
}

const PlistArray* PlistValue::array() const {
    if (auto* a = std::get_if<std::shared_ptr<PlistArray>>(&v)) return a->get();
    return nullptr;
}

namespace {

// Elements that carry data; comments and processing instructions are skipped.
bool isElement(const pugi::xml_node& n) {
    return n.type() == pugi::node_element;
}

// The whole text must be one number, with blanks allowed around it: " 12 " passes, while "12px"
// fails because strtod stops at the 'p'.
bool parseNumber(const char* text, double& out) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    if (!*text) return false;
    char* end = nullptr;
    out = std::strtod(text, &end);
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    return end != text && *end == '\0';
}

// Declared ahead because parseDict needs it and it needs parseDict.
bool parseValue(const pugi::xml_node& n, PlistValue& out, std::string& error, int depth);

// `depth` counts the dicts and arrays around `n`, the root dict being 1.
bool parseDict(const pugi::xml_node& n, PlistDict& out, std::string& error, int depth) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (!isElement(c)) continue;
        if (std::strcmp(c.name(), "key") != 0) {
            error = std::string("expected <key> in <dict>, found <") + c.name() + ">";
            return false;
        }
        const std::string key = c.child_value();
        pugi::xml_node value = c.next_sibling();
        while (value && !isElement(value)) value = value.next_sibling();
        if (!value) {
            error = "key \"" + key + "\" has no value";
            return false;
        }
        PlistValue pv;
        if (!parseValue(value, pv, error, depth)) {
            // A bad number two dicts down reads: key "a": key "b": <real> holds no number.
            error = "key \"" + key + "\": " + error;
            return false;
        }
        // When a key appears twice, the later value wins.
        out[key] = std::move(pv);
        // Moves on to the value, so the loop's next step lands after the pair; otherwise the value
        // would be taken for a key and refused.
        c = value;
    }
    return true;
}

bool parseValue(const pugi::xml_node& n, PlistValue& out, std::string& error, int depth) {
    const std::string name = n.name();
    // Checked before going down, so the recursion is bounded. The root dict passes 1, so 32 levels
    // fit, root included, and a container inside the 32nd is refused.
    if ((name == "dict" || name == "array") && depth >= kMaxPlistDepth) {
        error = "nested deeper than " + std::to_string(kMaxPlistDepth) + " levels";
        return false;
    }
    if (name == "string" || name == "date" || name == "data") {
        // Dates and data stay as the text in the file; nothing is decoded.
        out.v = std::string(n.child_value());
    } else if (name == "real" || name == "integer") {
        double d = 0;
        if (!parseNumber(n.child_value(), d)) {
            error = "<" + name + "> holds no number: \"" + n.child_value() + "\"";
            return false;
        }
        out.v = d;
    } else if (name == "true" || name == "false") {
        out.v = (name == "true");
    } else if (name == "dict") {
        auto d = std::make_shared<PlistDict>();
        if (!parseDict(n, *d, error, depth + 1)) return false;
        out.v = std::move(d);
    } else if (name == "array") {
        auto a = std::make_shared<PlistArray>();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (!isElement(c)) continue;
            PlistValue item;
            if (!parseValue(c, item, error, depth + 1)) return false;
            a->push_back(std::move(item));
        }
        out.v = std::move(a);
    } else {
        error = "unknown element <" + name + ">";
        return false;
    }
    return true;
}

}  // namespace

bool parsePlist(const std::string& xml, PlistDict& out, std::string& error) {
    // Tested before pugixml allocates a tree for the text.
    if (xml.size() > kMaxPlistBytes) {
        error = "longer than " + std::to_string(kMaxPlistBytes >> 20) + " MB";
        return false;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
    if (!r) {
        error = std::string("XML error: ") + r.description() + " at offset " + std::to_string(r.offset);
        return false;
    }
    pugi::xml_node root = doc.document_element();
    // The <plist> wrapper is optional: a document whose root is the <dict> itself is read too.
    if (root && std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node inner = root.first_child();
        while (inner && !isElement(inner)) inner = inner.next_sibling();
        root = inner;
    }
    if (!root || std::strcmp(root.name(), "dict") != 0) {
        error = "no root <dict>";
        return false;
    }
    // Filled on the side, so `out` keeps its old content when parsing fails.
    PlistDict dict;
    if (!parseDict(root, dict, error, 1)) return false;
    out = std::move(dict);
    return true;
}

}  // namespace engine
