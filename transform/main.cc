/*
 * Runs transform as an executable by passing transform_main to program_main.
 */
#include "model/runtime.h"
#include "transform/transform.h"

int main(int argc, char** argv) { return ftx::program_main(argc, argv, ftx::transform_main); }
