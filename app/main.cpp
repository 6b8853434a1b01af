#include "app/application/CSingleInstanceGuard.h"
#include "app/application/CVeskaroApp.h"

// The guard is constructed before the application object and destroyed
// after it, so the lock is held for the whole life of the program.
static CSingleInstanceGuard g_instanceGuard;
static CVeskaroApp theApp;

int main(int argc, char** argv) { return theApp.Run(argc, argv); }
