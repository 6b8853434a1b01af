// A process that takes the program's single-instance guard, prints the
// code it saw, and holds the guard until its standard input closes.
#include <cstdio>
#include <unistd.h>

#include "app/application/CSingleInstanceGuard.h"

int main() {
    CSingleInstanceGuard guard;
    std::printf("%lu\n", guard.m_dwCreateError);
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
