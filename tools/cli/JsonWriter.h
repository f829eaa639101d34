/*
 * Writes JSON directly to the stream as the calls arrive, with two-space indentation and each
 * element on its own line. firstInLevel holds one entry per open container, recording whether that
 * container is still empty, which decides both the comma and the indentation. pendingValue marks
 * that a key was just written, so that its value follows on the same line. The writer does not
 * check nesting: callers must pair each begin with an end and write a key before each value inside
 * an object.
 */
#pragma once

#include <juce_core/juce_core.h>

// A small streaming JSON writer with exact control over number formatting,
// which juce::JSON does not give.
class JsonWriter
{
public:
    explicit JsonWriter (juce::OutputStream& out) : stream (out) {}

    void beginObject() { open ("{"); }
    void endObject() { close ("}"); }
    void beginArray() { open ("["); }
    void endArray() { close ("]"); }

    // The value written next skips separate's comma and newline because pendingValue is set.
    void key (const juce::String& name) { separate(); writeString (name); stream << ": "; pendingValue = true; }

    void string (const juce::String& text) { separate(); writeString (text); }
    void raw (const juce::String& literal) { separate(); stream << literal; }  // numbers, true, false, null

    template <typename Value>
    void field (const juce::String& name, const Value& value)
    {
        key (name);
        // Values convertible to juce::String are quoted. Others, such as an int 3, are converted
        // to text and written bare as 3.
        if constexpr (std::is_convertible_v<Value, juce::String>)
            string (value);
        else
            raw (juce::String (value));
    }

    void rawField (const juce::String& name, const juce::String& literal) { key (name); raw (literal); }

private:
    juce::OutputStream& stream;
    juce::Array<bool> firstInLevel;
    bool pendingValue = false;

    void open (const char* bracket)
    {
        separate();
        stream << bracket;
        firstInLevel.add (true);
    }

    void close (const char* bracket)
    {
        // An empty container closes on the same line as "{}" or "[]". Otherwise the closing
        // bracket goes on a new line, indented to the enclosing level, since the entry is already
        // popped.
        const bool wasEmpty = firstInLevel.getLast();
        firstInLevel.removeLast();
        if (! wasEmpty)
            newline();
        stream << bracket;
    }

    void newline()
    {
        stream << "\n";
        for (int i = 0; i < firstInLevel.size(); ++i)
            stream << "  ";
    }

    void separate()
    {
        if (pendingValue)
        {
            pendingValue = false;
            return;
        }

        if (firstInLevel.isEmpty())
            return;

        // Every element after the first in a container is preceded by ",", then a newline indented
        // to the current depth.
        if (! firstInLevel.getLast())
            stream << ",";

        firstInLevel.getReference (firstInLevel.size() - 1) = false;
        newline();
    }

    void writeString (const juce::String& text)
    {
        stream << "\"";
        for (auto character : text)
        {
            switch (character)
            {
                case '"': stream << "\\\""; break;
                case '\\': stream << "\\\\"; break;
                case '\n': stream << "\\n"; break;
                case '\r': stream << "\\r"; break;
                case '\t': stream << "\\t"; break;
                default:
                    if (character < 0x20)
                        stream << "\\u" << juce::String::toHexString (static_cast<int> (character)).paddedLeft ('0', 4);
                    else
                        stream << juce::String::charToString (character);
            }
        }
        stream << "\"";
    }
};
