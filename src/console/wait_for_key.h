// Waiting for one key press at the console, apart from standard input.
#pragma once

// Blocks until one key is pressed at the controlling terminal or console,
// without echo and without Enter; Ctrl+C is an ordinary key meanwhile. Reads
// the console itself, never standard input. Returns at once when there is no
// console to read. Puts the console's previous mode back before returning.
// The key's value is not reported.
void wait_for_key();
