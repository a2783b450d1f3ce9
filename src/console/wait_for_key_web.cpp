// The key wait in the browser: the program sleeps until the page's terminal
// reports one fresh key press. The page (web/page.js) discards what was typed
// or pasted before the wait, does not echo the key, and ignores a paste.
#include "wait_for_key.h"

#include <emscripten.h>

// Asyncify unwinds the program here and resumes it once the promise settles.
EM_ASYNC_JS(void, await_fresh_key, (), { await tolvamere_page.fresh_key(); });

void wait_for_key() { await_fresh_key(); }

// Standard output is the browser's developer console, where no write ends the
// program; the dialogue itself writes to the page's terminal.
void prepare_standard_output() {}
