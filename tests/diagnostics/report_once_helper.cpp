// Started by the tests as a program of its own: prints "ready", waits for
// one line on its standard input, then reports one failure through the library (code 3,
// sub-code 1) and prints the record's ExeName.
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    convtaux::TPError rec{};
    convtaux::PInitModuleErr(rec, "", "U_TaskL");
    convtaux::FSetError(0, rec, 3, "", 1);
    std::printf("%.*s\n", static_cast<int>(rec.ExeName.length), rec.ExeName.chars);
    return 0;
}
