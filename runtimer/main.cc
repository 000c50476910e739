#include "runtimer.h"

int main(int argc, char** argv) { return runtimer::runTimerMain(argc, argv); }
