/*
 * The constructor copies any existing value into `previous` before overwriting it, and the
 * destructor writes that value back or unsets the variable when there was none.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets an environment variable for a scope and puts back what was there.
class ScopedEnvironment
{
public:
    ScopedEnvironment (std::string variableName, const std::string& value) : name (std::move (variableName))
    {
        if (const char* existing = std::getenv (name.c_str()))
            previous = existing;
        setenv (name.c_str(), value.c_str(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous)
            setenv (name.c_str(), previous->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    // Copies are deleted so the saved value is restored once, not once per copy.
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};
