// The calculator's dialogue, from the banner to the end of the process.
#pragma once

#include <cstdio>

// Writes the banner, reads the kind of spectrum and two lines from `input`,
// writes the crossing or the parallel error and the key prompt to `output`,
// flushing `output` before every read and at the end. Returns after the key
// prompt; never waits for a key and never ends the process.
void hold_dialogue(std::FILE* input, std::FILE* output);

// The whole run on standard input and output: hold_dialogue, then the key
// wait, then exit status 1 whatever the outcome. Never returns.
[[noreturn]] void run_dialogue();
