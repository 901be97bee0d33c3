/*
 * Hands the command line to run_stocksync, which does all the work.
 */
#include "lumidrex/stocksync/StockSync.h"

int main(int argc, char** argv) { return lumidrex::stocksync::run_stocksync(argc, argv); }
