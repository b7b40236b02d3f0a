#pragma once
// A small ordered tree of named values: how a prediction method hands the faces what it
// used and gave beyond the common result (its inputs as taken, its own path analysis, its
// loss terms), so that the command line can print them as JSON without knowing the method.
// Numbers that are not finite print as null.

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace morrowen {

struct RecordValue;

// Fields in the order they are printed.
using Record = std::vector<std::pair<std::string, RecordValue>>;

struct RecordValue {
    // null, a number, a text, a list of numbers, or a nested record (held by pointer so
    // that the type can contain itself).
    std::variant<std::nullptr_t, double, std::string, std::vector<double>,
                 std::shared_ptr<const Record>>
        value;

    RecordValue() : value(nullptr) {}
    RecordValue(std::nullptr_t) : value(nullptr) {}
    RecordValue(double number) : value(number) {}
    RecordValue(const char* text) : value(std::string(text)) {}
    RecordValue(std::string text) : value(std::move(text)) {}
    RecordValue(std::vector<double> numbers) : value(std::move(numbers)) {}
    RecordValue(Record record) : value(std::make_shared<const Record>(std::move(record))) {}
};

} // namespace morrowen
