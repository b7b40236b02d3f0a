// The registry of prediction methods, and the look-ups every face shares.

#include "prediction/Method.h"
#include "prediction/classic/Method.h"
#include "prediction/p452_18/Method.h"

#include <array>

namespace morrowen {

std::span<const MethodDescription* const> Methods() {
    // The one registration of each method; the first is the default.
    static const std::array<const MethodDescription*, 2> methods = {
        &classic::Description(),
        &p452_18::Description(),
    };
    return methods;
}

const MethodDescription& DefaultMethod() {
    return *Methods().front();
}

const MethodDescription* FindMethod(std::string_view name) {
    if (name.empty()) {
        return &DefaultMethod();
    }
    for (const MethodDescription* method : Methods()) {
        if (name == method->name) {
            return method;
        }
    }
    return nullptr;
}

const MethodField* FindMethodField(const MethodDescription& method, std::string_view option) {
    for (const MethodField& field : method.fields) {
        if (option == field.input.option) {
            return &field;
        }
    }
    return nullptr;
}

const CommonFieldUse* FindCommonUse(const MethodDescription& method, std::string_view option) {
    for (const CommonFieldUse& use : method.common) {
        if (option == use.option) {
            return &use;
        }
    }
    return nullptr;
}

std::optional<double> MethodValues::Number(const std::string& option) const {
    const auto found = numbers.find(option);
    return found == numbers.end() ? std::nullopt : std::optional<double>(found->second);
}

std::string MethodValues::Text(const std::string& option, const std::string& fallback) const {
    const auto found = texts.find(option);
    return found == texts.end() ? fallback : found->second;
}

std::string CheckMethodValues(const MethodDescription& method, const MethodValues& values) {
    for (const MethodField& field : method.fields) {
        const std::string option = field.input.option;
        if (field.kind == MethodFieldKind::Number) {
            if (const std::optional<double> value = values.Number(option)) {
                if (std::string problem = CheckInputField(field.input, *value); !problem.empty()) {
                    return problem;
                }
            }
        } else if (field.kind == MethodFieldKind::Choice && values.texts.count(option) > 0) {
            const std::string given = values.Text(option);
            bool known = false;
            std::string names;
            for (const MethodChoice& choice : field.choices) {
                known = known || given == choice.value;
                names += (names.empty() ? "" : ", ") + std::string(choice.value);
            }
            if (!known) {
                return "the " + std::string(field.input.quantity) + " '" + given +
                       "' is not one of " + names;
            }
        }
    }
    return {};
}

} // namespace morrowen
