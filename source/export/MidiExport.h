#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "pattern/PatternSnapshot.h"

// One cycle of the generated pattern as a standard MIDI file: format 0, one
// track at 960 ticks per quarter note, swung as it plays, named after the
// family and formula, without tempo or time signature, so that a host places
// the notes by ticks at its own tempo. The byte building is separate from the file handling, so the
// editor's drag, the command-line tool and the tests all produce the same bytes
// from the same snapshot.
namespace MidiExport
{
using Snapshot = PatternSnapshot;

inline constexpr int ticksPerQuarterNote = 960;
inline constexpr juce::int64 staleExportAgeMilliseconds = 24 * 60 * 60 * 1000;
inline constexpr int maximumBaseNameLength = 128;

// Steps in one cycle: the snapshot's step count limited to 0 ... 128.
int getExportStepCount (const Snapshot&) noexcept;

// True when at least one of the cycle's steps has a note (is not a rest).
bool hasNotes (const Snapshot&) noexcept;

// A pattern can be exported once it is completely computed and has a note.
bool canExport (const Snapshot&) noexcept;

// The step length in ticks, rounded (ties to even), at least 1. A length that
// is not finite counts as a sixteenth note.
int getStepTicks (double stepLengthQuarterNotes) noexcept;

// The gate length as a part of the step, rounded (ties to even), 1 ... stepTicks.
int getNoteTicks (float gateLength, int stepTicks) noexcept;

// How late the second step of each pair starts: swing (0 ... 1) times half a
// step, rounded (ties to even).
int getSwingTicks (float swing, int stepTicks) noexcept;

// 127 times the velocity factor (at most 1), or 1.27 below 0.01, rounded, so
// every step the engine produces sounds with at least velocity 1.
int getMidiVelocity (float velocityFactor) noexcept;

// The choice texts of the family parameter and of the family's formula
// parameter, each index clamped into its list.
juce::String getFamilyName (int family);
juce::String getFormulaName (int family, int formula);

// Sharps and octave, middle C (60) being C3: 61 gives "C#3".
juce::String getNoteName (int note);

// "Waves - Sine" for the defaults.
juce::String getTrackName (const Snapshot&);

// The track's events in time order, note pairs matched; the end-of-track
// event comes last, at the end of the cycle.
juce::MidiMessageSequence createSequence (const Snapshot&);

// The whole file; empty when the pattern cannot be exported.
juce::MemoryBlock createMidiFileData (const Snapshot&);

// The file name without its extension: "Quillmere_" + family + "_" + formula
// + "_" + root + "_" + count + "steps", with the characters that file systems
// or hosts reject (and control characters) removed, cut to 128 characters and
// spaces turned into underscores. Nothing left in it can name another folder.
juce::String createBaseName (const juce::String& familyName, const juce::String& formulaName,
                             const juce::String& rootName, int stepCount);
juce::String createBaseName (const Snapshot&);

// base.mid, or the first free base2.mid, base3.mid, ... (base_2.mid when the
// base ends in a digit, base(2).mid when it ends in a closing bracket). An
// empty File if the name would not lie directly inside the folder.
juce::File findFreeExportFile (const juce::File& folder, const juce::String& baseName);

// The temporary folder's "Morvane Audio/Quillmere MIDI"; not created here.
juce::File getExportDirectory();

// Creates the folder if needed and writes the pattern into a new file there.
// Returns the file, or an empty File when nothing was written; a failed write
// leaves no file behind.
juce::File writeExportFile (const Snapshot&, const juce::File& folder);

// Deletes the folder's "*.mid" files (hidden ones included, subfolders and
// other files left alone) last modified more than 24 hours before `now`.
// Returns how many were deleted.
int removeStaleExports (const juce::File& folder, juce::int64 nowMilliseconds);
} // namespace MidiExport
