// The console beyond the standard streams: how standard output is set up, and
// waiting for one key press apart from standard input.
#pragma once

// Blocks until one key is pressed at the controlling terminal or console,
// without echo and without Enter; Ctrl+C is an ordinary key meanwhile. Reads
// the console itself, never standard input. Returns at once when there is no
// console to read. A console control event (Ctrl+Break, or Ctrl+C where the
// console makes one of it) ends the wait as a key does. Puts the console's
// previous mode back before returning. The key's value is not reported.
void wait_for_key();

// Sets standard output up for the dialogue. Call it once, before the first
// write. A write to a closed pipe then fails with an error, as any other failed
// write does, instead of ending the process, so the run still reaches its own
// exit status.
void prepare_standard_output();
