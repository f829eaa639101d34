#pragma once

#include "tuning/ScalaError.h"

#include <utility>
#include <variant>

// What reading a Scala file gives: the value it describes or the reason it
// was refused, never both. The accessors answer a null pointer for the side
// that is absent rather than throwing, so that a caller can test and read in
// one step:
//
//     if (const auto* scale = reading.value()) ...
template <typename Value>
class ScalaReading
{
public:
    ScalaReading (Value value) : content (std::move (value)) {}
    ScalaReading (ScalaError error) : content (std::move (error)) {}

    const Value* value() const noexcept { return std::get_if<Value> (&content); }
    const ScalaError* error() const noexcept { return std::get_if<ScalaError> (&content); }

private:
    std::variant<Value, ScalaError> content;
};
