/*
 * Checked access to one JSON file: each accessor confirms a value's kind, and for numbers its
 * range, and hands it back, or throws a FileError through Fail with the file's path, a
 * caller-built place such as "modules[0].name" and the problem. Parse reads the whole file and
 * turns the JSON library's own errors into the same form. Because Fail never returns, a caller may
 * use a checked value on the next line without further tests. The free helpers word kinds and name
 * lists for the messages.
 */
#include "json_reader.h"

#include <fstream>
#include <sstream>

namespace vorla::cli {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string text;
    // Separators go in only between names, so {"a", "b"} gives "a", "b" with each name in quotes;
    // an empty list leaves the text empty and answers "none".
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + Quoted(name);
    return text.empty() ? "none" : text;
}

const char* TypeName(const Json& value)
{
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a text";
    if (value.is_boolean()) return "true or false";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    // Every kind not matched above is worded as null.
    return "null";
}

void JsonReader::Fail(const std::string& place, const std::string& problem, int code) const
{
    throw FileError(m_path, place, problem, code);
}

Json JsonReader::Parse() const
{
    std::ifstream stream(m_path, std::ios::binary);
    // An empty place means the failure concerns the whole file, not a spot inside it.
    if (!stream) Fail("", "cannot be read");
    std::stringstream text;
    text << stream.rdbuf();
    const std::string content = text.str();
    try {
        return Json::parse(content);
    } catch (const Json::parse_error& error) {
        // Report the place as line:column and the reason without the library's prefix.
        size_t line = 1, column = 1;
        for (size_t i = 0; i + 1 < error.byte && i < content.size(); ++i) {
            if (content[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string reason = error.what();
        // Keeps what follows the first ": " after "parse error", dropping the library's id and its
        // own position; if either search finds nothing, find answers npos and the message stays
        // whole.
        const size_t colon = reason.find(": ", reason.find("parse error"));
        if (colon != std::string::npos) reason = reason.substr(colon + 2);
        Fail("line " + std::to_string(line) + ", column " + std::to_string(column), "not valid JSON: " + reason);
    } catch (const Json::out_of_range& error) {
        // A number too large for any number type: the library tells which, not where.
        std::string reason = error.what();
        // The library's message starts with a bracketed id; the text after "] " is kept, or the
        // whole message when there is no bracket.
        const size_t bracket = reason.find("] ");
        if (bracket != std::string::npos) reason = reason.substr(bracket + 2);
        Fail("", "not valid JSON: " + reason);
    }
}

void JsonReader::CheckKeys(const Json& object, const std::string& place,
                           std::initializer_list<const char*> allowed) const
{
    for (const auto& item : object.items()) {
        // A "comment" key is accepted in every object, whatever the caller allows.
        if (item.key() == "comment") continue;
        bool known = false;
        for (const char* key : allowed) known = known || item.key() == key;
        if (!known) {
            // Only the first unknown key is reported, with the allowed keys in the caller's order;
            // "comment" is not listed among them.
            std::vector<std::string> names(allowed.begin(), allowed.end());
            Fail(place, "unknown key " + Quoted(item.key()) + "; expected " + JoinNames(names));
        }
    }
}

const Json& JsonReader::Object(const Json& value, const std::string& place) const
{
    if (!value.is_object()) Fail(place, std::string("expected an object, found ") + TypeName(value));
    return value;
}

const Json& JsonReader::Array(const Json& value, const std::string& place) const
{
    if (!value.is_array()) Fail(place, std::string("expected a list, found ") + TypeName(value));
    return value;
}

double JsonReader::Number(const Json& value, const std::string& place, double low, double high) const
{
    if (!value.is_number()) Fail(place, std::string("expected a number, found ") + TypeName(value));
    const double number = value.get<double>();
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too;
    // both bounds are inclusive.
    if (!(number >= low && number <= high)) {
        std::ostringstream range;
        range << "must be from " << low << " to " << high << ", found " << number;
        Fail(place, range.str());
    }
    return number;
}

std::string JsonReader::Text(const Json& value, const std::string& place) const
{
    if (!value.is_string()) Fail(place, std::string("expected a text, found ") + TypeName(value));
    return value.get<std::string>();
}

}  // namespace vorla::cli
