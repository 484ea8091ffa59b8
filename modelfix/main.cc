/*
 * Hands modelfix_main to program_main, whose result becomes the exit status.
 */
#include "model/runtime.h"
#include "modelfix/modelfix.h"

int main(int argc, char** argv) { return ftx::program_main(argc, argv, ftx::modelfix_main); }
