// The main of the benchmarks whose process holds the media library (MediaBenchMain.cpp): the
// benchmark itself is benchmarkMain, and main ends the media work after it, as the program does.
#pragma once

// Everything the benchmark makes, its application included, is gone when this returns.
int benchmarkMain(int argc, char **argv);
