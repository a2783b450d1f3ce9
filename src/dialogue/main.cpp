// Entry point: the dialogue is the whole program; arguments are ignored.
#include "dialogue.h"

int main() { run_dialogue(); }
