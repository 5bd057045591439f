// Console services the batch programs need: one key, read without echo.
#pragma once

// Waits for one key on the terminal and returns its code (27 for ESC).
// Without a terminal on the standard input, in the background of one, or at
// the end of input, it does not wait and returns -1: a batch run counts that
// as the key.
int dos_wait_key();
