#pragma once

#include "math/ChoiceIndex.h"

#include <array>
#include <cstddef>

// One row of a formula family's table: everything the instrument knows about
// one formula, written in one place. The row's position is the index the
// family's formula parameter stores, so rows are in enumerator order (checked
// with isInEnumeratorOrder) and that order is part of every saved project.
template <typename Formula, typename Evaluator>
struct FormulaRow
{
    Formula formula;
    const char* name;         // the choice item hosts and saved projects show
    Evaluator evaluate;
    const char* equation;     // as the equation view shows it
    // What the formula computes, as the engine computes it, then a blank line
    // and a paragraph beginning "MUSICAL USE: " on how the family's knobs act
    // on it. Between 232 and 306 characters, so it fits the description panel.
    const char* description;
};

// True when row i holds enumerator i and `last` is the last row's, so that the
// table covers every enumerator exactly once. (Whether every row has its
// evaluator is left to the family tests, which run every formula: GCC cannot
// compare a function's address with null in a constant expression once the
// undefined-behaviour sanitizer instruments it.)
template <typename Formula, typename Evaluator, std::size_t size>
constexpr bool isInEnumeratorOrder (const std::array<FormulaRow<Formula, Evaluator>, size>& rows, Formula last) noexcept
{
    for (std::size_t i = 0; i < size; ++i)
        if (rows[i].formula != static_cast<Formula> (i))
            return false;

    return static_cast<std::size_t> (last) + 1 == size;
}

// The row stored under `index`, or nullptr outside the table.
template <typename Row, std::size_t size>
constexpr const Row* findRow (const std::array<Row, size>& rows, int index) noexcept
{
    return (index >= 0 && static_cast<std::size_t> (index) < size) ? &rows[static_cast<std::size_t> (index)] : nullptr;
}

// One text column of a table, in row order.
template <typename Row, std::size_t size>
constexpr std::array<const char*, size> textColumn (const std::array<Row, size>& rows, const char* Row::*column) noexcept
{
    std::array<const char*, size> texts {};

    for (std::size_t i = 0; i < size; ++i)
        texts[i] = rows[i].*column;

    return texts;
}
