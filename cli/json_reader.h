// Reading the JSON values of one file with checks: every failure throws a
// FileError that names the file, the place in it and what is wrong.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_error.h"

namespace vorla::cli {

// Objects keep their keys in file order, so that messages list them as written.
using Json = nlohmann::ordered_json;

// `text` in double quotes.
std::string Quoted(const std::string& text);
// "a", "b", "c" (or "none").
std::string JoinNames(const std::vector<std::string>& names);
// What a JSON value is, in words: "a number", "a list", ...
const char* TypeName(const Json& value);

class JsonReader {
public:
    explicit JsonReader(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const { return m_path; }

    // The whole file; a syntax error is reported at its line and column.
    Json Parse() const;

    [[noreturn]] void Fail(const std::string& place, const std::string& problem, int code = kExitError) const;
    // Fails for a key of `object` that is not `allowed` ("comment" is always allowed).
    void CheckKeys(const Json& object, const std::string& place, std::initializer_list<const char*> allowed) const;
    const Json& Object(const Json& value, const std::string& place) const;
    const Json& Array(const Json& value, const std::string& place) const;
    // A number from `low` to `high`.
    double Number(const Json& value, const std::string& place, double low, double high) const;
    std::string Text(const Json& value, const std::string& place) const;

private:
    std::string m_path;
};

}  // namespace vorla::cli
