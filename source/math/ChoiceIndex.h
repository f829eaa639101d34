#pragma once

// The index a choice parameter stores for one of its enumerators (a family, a
// formula, a traversal, ...): the parameter records hold choices as these
// indices, as saved projects do.
template <typename Choice>
constexpr int choiceIndex (Choice choice) noexcept
{
    return static_cast<int> (choice);
}
