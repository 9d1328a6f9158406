#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/palette.hh"
#include "base/pixel_size.hh"
#include "files/png_header.hh"
#include "movie/frame_sink.hh"
#include "movie/key_folder.hh"
#include "movie/zoom_schedule.hh"

namespace korvane {

// Some of a movie's keys, [first, end), as --keys FROM:TO gives them.
struct KeyRange {
    uint32_t first = 0;
    uint32_t end = 0;
};

// One movie: its zoom about a centre at a frame size, what else makes its pictures (the view's
// lines and palette, as the key notes record them), where its keys are kept, and on how many
// threads its frames are made.
struct MovieSettings {
    ZoomRequest zoom;
    PixelSize frame;
    std::string center;  // "RE,IM", as precise as the view is
    std::string view;    // lines "name value", each ending in a newline: the Julia set, strategy, colours
    std::vector<Rgb> palette;
    std::string keys_folder;
    std::optional<KeyRange> keys;  // only these are traced, and no frames made
    unsigned threads = 1;
};

// What is known of every key picture of the movie.
MovieKeys movie_keys(const MovieSettings& settings);

// Traces a key picture of the movie into an indexed PNG of the movie's palette at path, with
// the note in its header, written whole or not at all: an empty string, or what went wrong.
// Once the stop flag is set it may end early, leaving no file.
using KeyTracer = std::function<std::string(const KeyPicture& key, const std::string& path, const PngText& note,
                                            std::atomic<bool>& stop)>;

// How far a run has come: keys done of those to be there, then frames handed on of all.
enum class MoviePhase { keys, frames };
using MovieProgress = std::function<void(MoviePhase phase, uint64_t done, uint64_t total)>;

// A run's figures. The phases' seconds: reading through the keys already there, tracing those
// that are not, making the frames from them (reading the keys and waiting for them to be
// traced included) and handing them on (the encoder's taking them included). The frames are
// made while the keys are traced, and each handed on while the next is made; seconds is the
// whole run's.
struct MovieSummary {
    uint32_t keys = 0;  // of the movie, or of the range
    uint32_t keys_traced = 0;
    uint32_t keys_reused = 0;
    uint64_t frames = 0;
    double checking_seconds = 0;
    double tracing_seconds = 0;
    double making_seconds = 0;
    double output_seconds = 0;
    double seconds = 0;
};

// How a run ended: its exit status (2: refused before any work, 1: a file that could not be
// written), stopped by the flag, and unless it succeeded the one line that says why.
struct MovieOutcome {
    int status = 0;
    bool stopped = false;
    std::string error;
    MovieSummary summary;
};

// An empty string, or the one line that says why no movie can be made of the settings.
std::string movie_fault(const MovieSettings& settings);

// Makes the movie: checks every key of it (or of the range) in the folder before any work,
// refusing another movie's; traces those that are missing or not whole, coarsest first, on
// the calling thread; and, without a range, makes every frame from the keys around it on
// threads threads, in order, as soon as its keys are there, each while the one before goes to
// the sink (begun first, finished last). Memory holds two key pictures and two frames besides
// the tracing. The progress is told from both phases, one call at a time. Stopped or failed,
// the caller's sink is left unfinished, to go; a frame that fails ends the tracing once the
// key in hand is done.
MovieOutcome make_movie(const MovieSettings& settings, const KeyTracer& trace, FrameSink* frames,
                        const MovieProgress& progress, std::atomic<bool>& stop);

}  // namespace korvane
