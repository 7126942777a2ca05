// The synthesizer engine on FluidSynth.
#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sound/mixer.h"
#include "platform/sound/synth.h"

namespace sound::synth {
namespace {

// A non-empty QZ_SOUNDFONT wins even if that file is missing. Otherwise the result is the first
// fixed path that opens for reading, or null when none does.
const char* SoundFontPath() {
    if (const char* chosen = std::getenv("QZ_SOUNDFONT"); chosen && *chosen) return chosen;
    static const char* const kPaths[] = {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                                         "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                         "/usr/share/sounds/sf3/default-GM.sf3"};
    for (const char* p : kPaths)
        if (FILE* f = std::fopen(p, "rb")) {
            std::fclose(f);
            return p;
        }
    return nullptr;
}

// The engine and its settings, shared by every function here. They are null until Make succeeds
// and null again after Free.
fluid_settings_t* settings = nullptr;
fluid_synth_t* engine = nullptr;

void Free() {
    if (engine) delete_fluid_synth(engine);
    if (settings) delete_fluid_settings(settings);
    engine = nullptr;
    settings = nullptr;
}

}  // namespace

bool Make() {
    if (engine) return true;
    // Sets a null handler at each log level, which keeps FluidSynth from printing.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
    const char* font = SoundFontPath();
    if (!font) return false;
    settings = new_fluid_settings();
    if (!settings) return false;
    // Renders at the mixer's rate, so Write's frames need no resampling.
    fluid_settings_setnum(settings, "synth.sample-rate", double(kRate));
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.polyphony", 64);
    engine = new_fluid_synth(settings);
    // Free clears both globals, so a later Make starts over instead of returning true for a
    // half-made engine.
    if (!engine || fluid_synth_sfload(engine, font, 1) == FLUID_FAILED) {
        Free();
        return false;
    }
    // Linear interpolation: a third of the default's cost, and a General
    // MIDI SoundFont's samples are recorded near the pitches played.
    fluid_synth_set_interp_method(engine, -1, FLUID_INTERP_LINEAR);
    return true;
}

void Message(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(engine, ch, d1); break;
        // A note-on with velocity 0 is handled as a note-off, as MIDI defines it.
        case 0x90:
            if (d2)
                fluid_synth_noteon(engine, ch, d1, d2);
            else
                fluid_synth_noteoff(engine, ch, d1);
            break;
        case 0xA0: fluid_synth_key_pressure(engine, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(engine, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(engine, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(engine, ch, d1); break;
        // The two 7-bit data bytes form the 14-bit bend value, d1 low and d2 high: 0x00, 0x40
        // gives 8192, the centre.
        case 0xE0: fluid_synth_pitch_bend(engine, ch, d1 | (d2 << 7)); break;
        default: break;
    }
}
// Sustain goes off before all-notes-off, so the pedal cannot keep the released notes sounding.
void NotesOff() {
    for (int ch = 0; ch < 16; ++ch) {
        fluid_synth_cc(engine, ch, 64, 0);  // sustain off
        fluid_synth_all_notes_off(engine, ch);
    }
}

void Write(std::int16_t* out, int frames) {
    // With no voice sounding, or no engine made, silence is written without running the synth.
    if (!engine || fluid_synth_get_active_voice_count(engine) == 0) {
        std::memset(out, 0, sizeof(std::int16_t) * 2 * std::size_t(frames));
        return;
    }
    // Left goes into the even slots and right into the odd slots of one buffer (offsets 0 and 1,
    // stride 2), giving interleaved stereo.
    fluid_synth_write_s16(engine, frames, out, 0, 2, out, 1, 2);
}

}  // namespace sound::synth
