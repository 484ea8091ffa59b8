/*
 * Hands the command line and dish_main to program_main, whose result becomes the exit status.
 */
#include "dish/dish.h"
#include "model/runtime.h"

int main(int argc, char** argv) { return ftx::program_main(argc, argv, ftx::dish_main); }
